// Shell helpers of the page models: the folder browser, folder creation and the help call.
#pragma once

#include <windows.h>

#include <string>

// The shell's folder browser; true and the chosen path, of any name and length, when confirmed.
bool BrowseForFolder(std::wstring* path);
// Creates the missing folders of PATH: at every backslash from the fourth character on, the text before it.
void CreateFolders(const char* path);
// Opens the help file: context 0 shows the default topic, others the topic of that context.
void CallHelp(int context);
// Where CallHelp goes: the help viewer, or a stand-in of a test.
extern void (*HelpViewer)(const char* file, int context);
