// Which suite windows count as verified: besides the program being the suite's own, the class
// must say viewer or editor (the editor alone when only the editor is wanted).

#include "common/windows/SuiteWindows.h"
#include "SuitePeerProcess.h"
#include "TempEnv.h"
#include "userchannel.h"

#include <gtest/gtest.h>

using namespace common;

namespace suite_window_kind {

using glimmora::test::SuitePeerProcess;

class SuiteWindowKind : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { ASSERT_TRUE(user::JoinChannel()); }
    void TearDown() override { user::LeaveChannel(); }
};

TEST_F(SuiteWindowKind, EachClassAndTheEditorOnlyChoice)
{
    const std::filesystem::path suite = root() / "suite";
    struct Case {
        const char* program;
        const char* windowClass;
        bool editorOnly;
        bool verified;
    };
    const Case cases[] = {
        { "KelvoViewer", "VeloraGlimmora", false, true },
        { "KelvoViewer", "VeloraGlimmora", true, false }, // a viewer where only the editor is wanted
        { "KelvoEditor", "VeloraBrushwell", false, true },
        { "KelvoEditor", "VeloraBrushwell", true, true },
        { "KelvoEditor", "VeloraBrushwellTool", false, false }, // the suite's program, another class
        { "KelvoViewer", "VeloraBrushwellTool", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.program << " " << c.windowClass << " editor only " << c.editorOnly);
        SuitePeerProcess peer;
        ASSERT_TRUE(peer.Start(SUITE_TESTPEER, suite, c.program, c.windowClass, "SID=a"));
        EXPECT_TRUE(IsSuiteProgramWindow(peer.Window(), suite.string())) << "the program itself is the suite's";
        EXPECT_EQ(IsVerifiedSuiteWindow(peer.Window(), c.editorOnly, suite.string()), c.verified);
        peer.Stop();
    }
    EXPECT_FALSE(IsVerifiedSuiteWindow(nullptr, false, suite.string()));
}

} // namespace suite_window_kind
