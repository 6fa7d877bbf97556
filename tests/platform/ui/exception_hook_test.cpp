// The application's exception hook and the silent abort.
#include "vargo/ui/abort.h"
#include "vargo/ui/exception_hook.h"

#include <QObject>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct HookFixture : ::testing::Test {
    std::vector<std::pair<QObject*, std::string>> seen;
    void SetUp() override
    {
        vargo::ui::setApplicationExceptionHandler([this](QObject* sender, std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                seen.emplace_back(sender, ex.what());
            }
        });
    }
    void TearDown() override { vargo::ui::setApplicationExceptionHandler({}); }
};

TEST_F(HookFixture, ErrorsReachTheHandlerWithTheirSender)
{
    QObject sender;
    bool after = false;
    vargo::ui::runGuarded(&sender, [] { throw std::runtime_error("table missing"); });
    after = true;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, &sender);
    EXPECT_EQ(seen[0].second, "table missing");
    EXPECT_TRUE(after);
}

TEST_F(HookFixture, SilentAbortReachesNoHandler)
{
    vargo::ui::runGuarded(nullptr, [] { vargo::ui::Abort(); });
    EXPECT_TRUE(seen.empty());
}

TEST_F(HookFixture, AHandlerThatThrowsIsContained)
{
    vargo::ui::setApplicationExceptionHandler([](QObject*, std::exception_ptr) { throw std::logic_error("x"); });
    EXPECT_NO_THROW(vargo::ui::runGuarded(nullptr, [] { throw std::runtime_error("y"); }));
}

} // namespace
