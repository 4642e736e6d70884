// Text between UTF-16 and the byte forms the programs meet: the ANSI code page of the system (or any
// code page a caller names) and UTF-8. Plain functions over the platform's converters, so that the
// monitor, the configuration program and the zip library convert the same way.
#pragma once

#include <windows.h>

#include <string>

// The text of bytes in code page, as UTF-16. Bytes the code page does not define come out as the
// platform maps them (usually U+FFFD or a private-use character), never dropped.
std::wstring WideFromCodePage(UINT codePage, const std::string& bytes);
std::wstring WideFromAnsi(const std::string& bytes);
std::wstring WideFromUtf8(const std::string& bytes);

// The text in code page; false (and out as the platform's nearest form, '?' for what it lacks) when
// the code page cannot hold it exactly: no best-fit stand-ins such as 'S' for 'Š' are accepted, so a
// true answer round-trips to the same UTF-16.
bool CodePageFromWide(UINT codePage, const std::wstring& text, std::string* out);
bool AnsiFromWide(const std::wstring& text, std::string* out);

// UTF-8 holds every text; an unpaired surrogate comes out as U+FFFD.
std::string Utf8FromWide(const std::wstring& text);
