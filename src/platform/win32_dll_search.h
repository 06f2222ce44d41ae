// Where this process may load DLLs from: System32, never the program's own
// folder. The program is started from wherever it was downloaded to, and its
// copy that writes the title list runs as administrator, so a DLL that
// someone left beside it must not load into it.
//
// Two parts, one file (win32_dll_search.cpp):
//   - the load-configuration directory's DependentLoadFlags: from Windows 10
//     1607 on, the loader resolves the DLLs of the import table, and theirs,
//     from System32 before WinMain runs;
//   - RestrictDllSearchToSystem32, called first in WinMain: every DLL loaded
//     by name afterwards, by the program or by system code inside it (the
//     folder dialog, themes, the shell), comes from System32 alone.
#pragma once

namespace quarnel {

// Makes System32 the only folder that a DLL loaded by a bare name is searched
// in (SetDefaultDllDirectories). Where Windows lacks that call (Windows 7
// without KB2533623), it takes the current folder out of the search
// (SetDllDirectoryW with an empty string); the program's own folder then
// stays in it.
void RestrictDllSearchToSystem32();

}  // namespace quarnel
