// gdb's views of the math types (tesk_core/debugger/tesk_core_printers.py) in the
// .debug_gdb_scripts section of every ELF program that links the library: gdb runs the script
// when it loads a program from a directory of its auto-load safe-path. Nothing of the program
// calls into this unit, so the library's users link with -u tesk_core_gdb_scripts (the CMake
// target and the pkg-config flags carry it), which pulls it in.
//
// The section's entry is the byte 4 (an inline Python script), the script's name on its first
// line, the script and a NUL. The section is not loaded into memory (no "a" flag), and being one
// string of a mergeable string section (M, S), copies from several units or from a plugin
// linked into the same file merge into one. TESK_GDB_SCRIPT is the script's path, for .incbin;
// the build rebuilds this unit when the script changes. Never compiled for link-time
// optimisation, so that the section reaches the object file as it is written here.
#if defined( __ELF__ ) && defined( TESK_GDB_SCRIPT )
__asm__( ".pushsection .debug_gdb_scripts, \"MS\", %progbits, 1\n"
         ".byte 4\n"
         ".ascii \"tesk_core_printers.py\\n\"\n"
         ".incbin \"" TESK_GDB_SCRIPT "\"\n"
         ".byte 0\n"
         ".popsection\n" );
#endif

extern "C"
{
    extern const char tesk_core_gdb_scripts;
    const char tesk_core_gdb_scripts = 0;
}
