// A real main window in the test process, on the configuration file of the test's own prefix, with
// helpers to write fixture files, read the file's bytes back and answer message boxes.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "appstate.h"
#include "cfgform.h"
#include "inifile.h"
#include "monitor_window.h"
#include "pages.h"
#include "shellutil.h"

// "\n" line ends as the file has them: CR LF.
inline std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

inline std::string ReadBytes(const char* path) {
  std::string data;
  if (FILE* f = fopen(path, "rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    fclose(f);
  }
  return data;
}

inline void WriteBytes(const char* path, const std::string& data) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);  // drop the cached copy
  if (FILE* f = fopen(path, "wb")) {
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
  }
}

inline void WriteBytes(const std::wstring& path, const std::string& data) {
  if (FILE* f = _wfopen(path.c_str(), L"wb")) {
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
  }
}

// Presses button ID of the next message box titled CAPTION, from a thread of its own, and keeps the
// box's text.
class BoxAnswer {
 public:
  BoxAnswer(const char* caption, int id) : caption_(caption), id_(id), thread_([this] { Run(); }) {}
  ~BoxAnswer() { thread_.join(); }
  bool Seen() const { return seen_; }
  std::string Text() const { return text_; }

 private:
  void Run() {
    for (int i = 0; i < 200; ++i) {
      HWND box = FindWindowA("#32770", caption_.c_str());
      if (box) {
        char text[512] = "";
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        text_ = text;
        seen_ = true;
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(id_, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id_)));
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  std::string caption_;
  int id_;
  std::atomic<bool> seen_{false};
  std::string text_;
  std::thread thread_;
};

// Acts on the next dialog titled CAPTION (class #32770), from a thread of its own.
class DialogActor {
 public:
  DialogActor(const char* caption, std::function<void(HWND)> act)
      : caption_(caption), act_(std::move(act)), thread_([this] { Run(); }) {}
  ~DialogActor() { thread_.join(); }
  bool Seen() const { return seen_; }

 private:
  void Run() {
    for (int i = 0; i < 200; ++i) {
      if (HWND box = FindWindowA("#32770", caption_.c_str())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let it settle
        act_(box);
        seen_ = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  std::string caption_;
  std::function<void(HWND)> act_;
  std::atomic<bool> seen_{false};
  std::thread thread_;
};

// A window of the monitor's class in this process, counting the reload messages it is posted.
class MonitorWindow {
 public:
  MonitorWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kMonitorWindowClass;
    RegisterClassA(&wc);
    hwnd_ = CreateWindowA(kMonitorWindowClass, "", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    count_ = 0;
  }
  ~MonitorWindow() { DestroyWindow(hwnd_); }
  // Reload messages received since the last call, after the queue is worked off.
  int Reloads() {
    Application.ProcessMessages();
    int n = count_;
    count_ = 0;
    return n;
  }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kReloadMessage && wp == 0 && lp == 0) ++count_;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  static inline int count_ = 0;
  HWND hwnd_;
};

class FormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application.Initialize(); }

  void SetUp() override {
    MakeIniPath(true);
    CreateFolders(IniPath);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);
    DeleteFileA(IniPath);
    real_help_viewer_ = HelpViewer;
    HelpViewer = [](const char*, int context) { help_contexts_.push_back(context); };
    help_contexts_.clear();
  }

  void TearDown() override {
    form.reset();
    Pump();
    HelpViewer = real_help_viewer_;  // a later group in this process gets the real viewer back
  }

  // Writes the fixture file (LF line ends become CR LF) and opens the window on it.
  void Open(const std::string& ini) {
    WriteBytes(IniPath, Crlf(ini));
    Open();
  }
  void Open() {
    form = std::make_unique<TMainForm>();
    form->Show();
    Pump();
  }
  void Pump() { Application.ProcessMessages(); }
  std::string File() {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);
    return ReadBytes(IniPath);
  }
  // Saves as Ok does, with the pages marked as changed.
  void SaveChanged() {
    Modified = true;
    form->SaveAll();
  }
  std::string Value(const char* section, const char* key) { return ReadValue(section, key, "", 512); }
  std::wstring WideValue(const char* section, const char* key) { return ReadWideValue(section, key, L"", 512); }

  std::unique_ptr<TMainForm> form;
  static inline std::vector<int> help_contexts_;

 private:
  void (*real_help_viewer_)(const char* file, int context) = nullptr;
};
