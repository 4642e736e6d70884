// Context numbers of the help file's topics.
#pragma once

constexpr int kHelpContents = 0;  // the default topic
constexpr int kHelpConfigPage = 10;
constexpr int kHelpDrivePage = 20;
constexpr int kHelpFolderPage = 30;
constexpr int kHelpFilesPage = 40;
