// The four page models, static for the whole run, in page order.
#pragma once

#include "configpage.h"
#include "drivepage.h"
#include "filespage.h"
#include "folderpage.h"

extern cConfig ConfigPage;
extern cDrive DrivePage;
extern cFolder FolderPage;
extern cFiles FilesPage;
