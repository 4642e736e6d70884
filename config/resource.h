// Resource numbers of the configuration program.
#pragma once

#define IDR_TEMPLATE_9X 100  // default configuration, Windows 9x family
#define IDR_TEMPLATE_NT 110  // default configuration, NT family

#define IDS_ASK_SAVE 1      // closing question, caption at 2
#define IDS_ASK_DEFAULTS 3  // defaults question, caption at 4
#define IDS_SEARCH_FILES 5  // title of the open-file dialog
#define IDS_GERMAN 1000     // added to a text's number: the same text in German
