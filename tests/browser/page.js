// Runs the programs that programs.js lists, one after another, and shows what each printed.
// A "test" program's report and exit status are shown as the program wrote them; a "check"
// program's output is compared with its committed file. The bytes of the standard streams are
// shown as Windows-1252 text, the code page of test case 3's name ("4", 0xD7, "4 Inverse").
// When all have run, body's data-state is "done" and #verdict says PASS or FAIL.
'use strict';

( function () {
    const decoder = new TextDecoder( 'windows-1252' );

    function loadScript( source ) {
        return new Promise( ( resolve, reject ) => {
            const script = document.createElement( 'script' );
            script.src = source;
            script.onload = resolve;
            script.onerror = () => reject( new Error( 'cannot load ' + source ) );
            document.head.appendChild( script );
        } );
    }

    const loaded = new Map();

    // Runs a program to its end: its exit status and its standard output and error as text.
    async function run( program ) {
        if ( !loaded.has( program.script ) ) {
            loaded.set( program.script, loadScript( program.script ) );
        }
        await loaded.get( program.script );
        const output = [];
        const errors = [];
        const status = await new Promise( ( resolve, reject ) => {
            window[program.factory]( {
                arguments: program.arguments,
                stdout: ( byte ) => { if ( byte !== null ) output.push( byte ); },
                stderr: ( byte ) => { if ( byte !== null ) errors.push( byte ); },
                onExit: resolve,
                onAbort: ( what ) => reject( new Error( 'aborted: ' + what ) ),
            } ).catch( reject );
        } );
        return {
            status: status,
            output: decoder.decode( new Uint8Array( output ) ),
            errors: decoder.decode( new Uint8Array( errors ) ),
        };
    }

    function lines( text ) {
        const all = text.replace( /\r\n/g, '\n' ).split( '\n' );
        if ( all.length && all[all.length - 1] === '' ) {
            all.pop();
        }
        return all;
    }

    // Lines of the output that differ from the expected file's, as "line N: got ..., expected ...".
    function differences( actual, expected ) {
        const a = lines( actual );
        const e = lines( expected );
        const found = [];
        for ( let i = 0; i < Math.max( a.length, e.length ); ++i ) {
            if ( a[i] !== e[i] ) {
                found.push( 'line ' + ( i + 1 ) + ': ' + JSON.stringify( a[i] ) + ', expected ' + JSON.stringify( e[i] ) );
            }
        }
        return found;
    }

    function section( title, id ) {
        const element = document.createElement( 'section' );
        element.id = id;
        const heading = document.createElement( 'h2' );
        heading.textContent = title;
        element.appendChild( heading );
        document.getElementById( 'runs' ).appendChild( element );
        return element;
    }

    function add( parent, tag, text, className ) {
        const element = document.createElement( tag );
        element.textContent = text;
        if ( className ) {
            element.className = className;
        }
        parent.appendChild( element );
        return element;
    }

    async function main() {
        let passed = true;
        for ( let i = 0; i < teskPrograms.length; ++i ) {
            const program = teskPrograms[i];
            const title = [ program.name ].concat( program.arguments ).join( ' ' );
            const place = section( title, 'run-' + i );
            place.dataset.role = program.role;
            try {
                const result = await run( program );
                place.dataset.status = String( result.status );
                const statusExpected = result.status === program.status;
                add( place, 'p', 'exit status ' + result.status + ( statusExpected ? '' : ', expected ' + program.status ),
                     statusExpected ? 'pass' : 'fail' );
                if ( program.role === 'check' ) {
                    const response = await fetch( program.expected );
                    if ( !response.ok ) {
                        throw new Error( 'cannot fetch ' + program.expected + ': ' + response.status );
                    }
                    const found = differences( result.output, await response.text() );
                    const match = found.length === 0 && statusExpected;
                    place.dataset.match = match ? 'yes' : 'no';
                    add( place, 'p', match ? 'output matches ' + program.expected
                                           : 'output differs from ' + program.expected + ': ' + found.length + ' line(s)',
                         match ? 'pass' : 'fail' );
                    for ( const line of found ) {
                        add( place, 'p', line, 'fail' );
                    }
                    passed = passed && match;
                } else {
                    passed = passed && statusExpected;
                }
                add( place, 'pre', result.output ).className = 'output';
                if ( result.errors ) {
                    add( place, 'pre', result.errors ).className = 'errors';
                }
            } catch ( error ) {
                place.dataset.status = 'error';
                add( place, 'p', String( error ), 'fail' );
                passed = false;
            }
        }
        const verdict = document.getElementById( 'verdict' );
        verdict.textContent = passed ? 'PASS' : 'FAIL';
        verdict.className = passed ? 'pass' : 'fail';
        document.title = ( passed ? 'PASS' : 'FAIL' ) + ': tesk_core in the browser';
        document.body.dataset.state = 'done';
    }

    main();
} )();
