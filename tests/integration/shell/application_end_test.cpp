// The order in which an application frees its parts, the reverse of the order they were made:
// each part may use those made before it, the pages the web profile above all.
#include "core/app_builder.h"
#include "core/plugin.h"
#include "core/shell.h"
#include "support/run_all_tests.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace travalto {
namespace {

std::vector<std::string> freed;

// What is freed while Qt still runs is named alone.
void record_end(const std::string& part) {
    freed.push_back(QCoreApplication::instance() ? part : part + " after Qt");
}

// Records its end; the first one registered opens the main window as the web engine's does.
class RecordedPlugin final : public Plugin {
public:
    RecordedPlugin(const char* name, bool opens_window, bool fails)
        : name_(name)
        , opens_window_(opens_window)
        , fails_(fails) {}
    ~RecordedPlugin() override { record_end(name_); }

    const char* name() const override { return name_; }
    Result<void> initialize(Shell& shell) override {
        if (opens_window_) {
            auto* window = new QWidget;
            QObject::connect(window, &QObject::destroyed, [] { record_end("window"); });
            shell.add_window(QStringLiteral("main"), window);
        }
        if (fails_) {
            return fail("en panne");
        }
        return {};
    }

private:
    const char* name_;
    bool opens_window_;
    bool fails_;
};

class RecordedSetup final : public SetupHook {
public:
    ~RecordedSetup() override { record_end("setup"); }
    Result<void> run(Shell&) override { return {}; }
};

TEST(ApplicationEnd, FreesTheWindowsThenTheSetupHookThenThePluginsLastRegisteredFirst) {
    const struct {
        const char* name;
        const char* failing; // the plug-in whose initialisation fails, if any
        std::string failure;
        std::vector<std::string> freed;
    } cases[] = {
        {"built and ended", "", "", {"window", "setup", "third", "second", "first"}},
        // The plug-ins go before Qt, those not initialised too; the setup hook stays with the
        // builder.
        {"failed build", "second", "second: en panne", {"window", "third", "second", "first"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freed.clear();
        int argc = 1;
        char name[] = "application_end_tests";
        char* argv[] = {name, nullptr};
        {
            AppBuilder builder;
            for (const char* plugin : {"first", "second", "third"}) {
                builder.plugin(std::make_unique<RecordedPlugin>(
                    plugin, std::string(plugin) == "first", std::string(plugin) == c.failing));
            }
            builder.setup(std::make_unique<RecordedSetup>());
            auto built = builder.build(argc, argv, AppContext{});
            if (c.failure.empty()) {
                ASSERT_TRUE(built) << built.error();
                EXPECT_TRUE(freed.empty());
                built->reset();
            } else {
                ASSERT_FALSE(built);
                EXPECT_EQ(built.error(), c.failure);
            }
        }
        std::erase(freed, "setup after Qt"); // the builder's, when the build failed
        EXPECT_EQ(freed, c.freed);
    }
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return travalto::test::run_all_tests();
}
