#pragma once
// "Rivuved --script FILE [FUNCTION]": one script run without the tracker's window.

// True when the command line asks for a script run.
bool IsScriptCommandLine(int argc, char** argv);
// Runs FILE (and FUNCTION when given) with every error and warning on stderr;
// 0 when the file loaded, its main chunk ran and FUNCTION ran without error, else 1.
int RunScriptCommandLine(int argc, char** argv);
