#include "pages.h"

#include "appstate.h"

cConfig ConfigPage;
cDrive DrivePage;
cFolder FolderPage;
cFiles FilesPage;
cBasis* const Pages[4] = {&ConfigPage, &DrivePage, &FolderPage, &FilesPage};
