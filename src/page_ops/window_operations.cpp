#include "page_ops/window_operations.h"

#include "core/command_args.h"
#include "shell/web_window.h"

#include <QTimer>

#include <cmath>

namespace travalto {

namespace {

using WindowAction = std::function<CommandAnswer(WebWindow&, const CommandArgs&)>;

// Runs `action` on the caller's window, which may have closed since the call.
CommandHandler on_own_window(WindowAction action) {
    return [action = std::move(action)](Shell&, CommandCaller caller, nlohmann::json args) {
        WebWindow* window = calling_window(caller);
        if (!window) {
            return answer_now(fail("the window of this page is closed"));
        }
        return answer_now(action(*window, CommandArgs(CallKind::operation, caller.name, args)));
    };
}

Result<QPointF> read_point(const CommandArgs& args) {
    auto x = args.required_number("x");
    if (!x) {
        return x.failure();
    }
    auto y = args.required_number("y");
    if (!y) {
        return y.failure();
    }
    return QPointF(*x, *y);
}

Result<QSize> read_size(const CommandArgs& args) {
    int sides[2] = {0, 0};
    const char* keys[2] = {"width", "height"};
    for (int i = 0; i < 2; ++i) {
        auto side = args.required_number(keys[i]);
        if (!side) {
            return side.failure();
        }
        if (!(*side >= 1 && *side <= 100000)) {
            return fail("invalid args `" + std::string(keys[i]) + "` for operation `" +
                        "window.set_size`: a size is between 1 and 100000 logical pixels");
        }
        sides[i] = static_cast<int>(std::lround(*side));
    }
    return QSize(sides[0], sides[1]);
}

} // namespace

void add_window_operations(PageOperations& table) {
    table.add("window.show", on_own_window([](WebWindow& window, const CommandArgs&) {
                  window.show();
                  return CommandAnswer(nullptr);
              }));
    table.add("window.hide", on_own_window([](WebWindow& window, const CommandArgs&) {
                  window.hide();
                  return CommandAnswer(nullptr);
              }));
    table.add("window.close", on_own_window([](WebWindow& window, const CommandArgs&) {
                  // After the answer has left: closing deletes the page that waits for it.
                  QTimer::singleShot(0, &window, &QWidget::close);
                  return CommandAnswer(nullptr);
              }));
    table.add("window.set_focus", on_own_window([](WebWindow& window, const CommandArgs&) {
                  window.raise();
                  window.activateWindow();
                  return CommandAnswer(nullptr);
              }));
    table.add("window.minimize", on_own_window([](WebWindow& window, const CommandArgs&) {
                  window.showMinimized();
                  return CommandAnswer(nullptr);
              }));
    table.add("window.set_size", on_own_window([](WebWindow& window, const CommandArgs& args) {
                  auto size = read_size(args);
                  if (!size) {
                      return CommandAnswer(size.failure());
                  }
                  window.resize(*size);
                  return CommandAnswer(nullptr);
              }));
    table.add("window.set_position", on_own_window([](WebWindow& window, const CommandArgs& args) {
                  auto point = read_point(args);
                  if (!point) {
                      return CommandAnswer(point.failure());
                  }
                  window.move_to(*point);
                  return CommandAnswer(nullptr);
              }));
    table.add("window.inner_size", on_own_window([](WebWindow& window, const CommandArgs&) {
                  // Height first, as pages have always had it.
                  return CommandAnswer(nlohmann::ordered_json{{"height", window.height()},
                                                              {"width", window.width()}});
              }));
    table.add(
        "window.outer_position", on_own_window([](WebWindow& window, const CommandArgs&) {
            const QPoint position = window.pos();
            return CommandAnswer(nlohmann::ordered_json{{"x", position.x()}, {"y", position.y()}});
        }));
}

} // namespace travalto
