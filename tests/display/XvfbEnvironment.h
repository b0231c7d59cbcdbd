// One virtual X server for a whole test program: started before the first test, named in
// DISPLAY for the code under test, and stopped by its process id after the last.
#pragma once

#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

class XvfbEnvironment : public testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << "Xvfb could not be started";
        setenv("DISPLAY", server.display().c_str(), 1);
    }
    void TearDown() override { server.stop(); }

private:
    XvfbServer server;
};
