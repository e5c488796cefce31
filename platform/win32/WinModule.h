// Loading modules by name.  There are no outside DLLs: LoadLibraryA/GetProcAddress resolve names
// from a table of built-in modules that other parts of the program register, so that code which
// loads a library by name, and its failure paths, run for real.
//
// Registering: PavoRegisterModule("j2k-codec.dll", {{"_J2K_getVersion@0", &J2kGetVersion}, ...});
// It may be called from a static initializer in any library (the table is created on first use).
// Note that a static library's object file is only linked when something references it, so a
// registration that lives in an otherwise unreferenced file must be reached explicitly (for
// example through a Register... function the start-up calls).
//
// PAVO_ABSENT_MODULES=ddraw.dll,bass.dll makes the named modules fail to load (ERROR_MOD_NOT_FOUND).
// PAVO_HIDDEN_EXPORTS=ddraw.dll:DirectDrawCreateEx,... hides single exports: the module loads, and
// GetProcAddress of a hidden name fails with ERROR_PROC_NOT_FOUND.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/win32/WinTypes.h"

struct PavoExport
{
    template <typename R, typename... A>
    PavoExport(const char* exportName, R (*function)(A...))
        : name(exportName), address(reinterpret_cast<FARPROC>(function))
    {
    }
    std::string name;
    FARPROC address;
};

// Adds a module (or more exports to an already registered one).  Names compare case-insensitively;
// ".dll" is implied when the name has no extension.
void PavoRegisterModule(const char* moduleName, std::initializer_list<PavoExport> exports);

HMODULE LoadLibraryA(LPCSTR name);
HMODULE LoadLibraryW(LPCWSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);
// A null name gives the program's own module; otherwise a loaded module, without loading it.
HMODULE GetModuleHandleA(LPCSTR name);
HMODULE GetModuleHandleW(LPCWSTR name);

// The name a module was registered under, or "" when the handle is not a built-in module.
std::string PavoModuleName(HMODULE module);
