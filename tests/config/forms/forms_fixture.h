// A form of our layer in the test process, made before each test and freed after it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "forms.h"

class FormsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application.Initialize(); }
  void SetUp() override {
    form = std::make_unique<TForm>(nullptr, bsSizeable, biSystemMenu | biMinimize);
    form->SetBounds(20, 20, 400, 300);
  }
  void TearDown() override {
    form.reset();
    Application.ProcessMessages();
  }
  std::unique_ptr<TForm> form;
};
