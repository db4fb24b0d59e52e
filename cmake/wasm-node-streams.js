// Put in front of Emscripten's glue of each program of ours that runs under node
// (cmake/TeskWasm.cmake).
//
// The program's name (argv[0], which Catch2 shows) without the glue's ".js", as natively.
if (typeof process === 'object' && process.argv.length > 1) {
    Module['thisProgram'] = process.argv[1].replace(/\\/g, '/').replace(/\.js$/, '');
}

// With NODERAWFS the glue takes all three standard streams for terminals, and isatty() says yes
// for a pipe; node knows which ones are. Set once the glue's file system is up, before main.
Module['onRuntimeInitialized'] = function () {
    var tty = require('tty');
    for (var fd = 0; fd < 3; ++fd) {
        if (FS.streams[fd]) {
            FS.streams[fd].tty = tty.isatty(fd);
        }
    }
};
