// One application object for the whole test program, as the program has.
#include "app/KestApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

int argc = 1;
char programName[] = "test_app";
char *argv[] = {programName, nullptr};

class AppEnvironment : public testing::Environment
{
public:
    void SetUp() override { app_ = std::make_unique<KestApp>(argc, argv); }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<KestApp> app_;
};

testing::Environment *const environment = testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace
