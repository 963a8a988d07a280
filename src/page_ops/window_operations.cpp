#include "page_ops/window_operations.h"

#include "page_ops/page_args.h"
#include "shell/web_window.h"

#include <QTimer>

#include <cmath>

namespace travalto {

namespace {

using WindowAction = std::function<PageAnswer(WebWindow&, const PageArgs&)>;

// Runs `action` on the caller's window, which may have closed since the call.
PageOperation on_own_window(WindowAction action) {
    return [action = std::move(action)](PageCall call, nlohmann::json args) {
        if (!call.window) {
            return answer_now(fail("the window of this page is closed"));
        }
        return answer_now(action(*call.window, PageArgs(call.operation.toStdString(), args)));
    };
}

Result<QPointF> read_point(const PageArgs& args) {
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

Result<QSize> read_size(const PageArgs& args) {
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
    table.add("window.show", on_own_window([](WebWindow& window, const PageArgs&) {
                  window.show();
                  return PageAnswer(nullptr);
              }));
    table.add("window.hide", on_own_window([](WebWindow& window, const PageArgs&) {
                  window.hide();
                  return PageAnswer(nullptr);
              }));
    table.add("window.close", on_own_window([](WebWindow& window, const PageArgs&) {
                  // After the answer has left: closing deletes the page that waits for it.
                  QTimer::singleShot(0, &window, &QWidget::close);
                  return PageAnswer(nullptr);
              }));
    table.add("window.set_focus", on_own_window([](WebWindow& window, const PageArgs&) {
                  window.raise();
                  window.activateWindow();
                  return PageAnswer(nullptr);
              }));
    table.add("window.minimize", on_own_window([](WebWindow& window, const PageArgs&) {
                  window.showMinimized();
                  return PageAnswer(nullptr);
              }));
    table.add("window.set_size", on_own_window([](WebWindow& window, const PageArgs& args) {
                  auto size = read_size(args);
                  if (!size) {
                      return PageAnswer(size.failure());
                  }
                  window.resize(*size);
                  return PageAnswer(nullptr);
              }));
    table.add("window.set_position", on_own_window([](WebWindow& window, const PageArgs& args) {
                  auto point = read_point(args);
                  if (!point) {
                      return PageAnswer(point.failure());
                  }
                  window.move_to(*point);
                  return PageAnswer(nullptr);
              }));
    table.add("window.inner_size", on_own_window([](WebWindow& window, const PageArgs&) {
                  return PageAnswer(
                      nlohmann::json{{"width", window.width()}, {"height", window.height()}});
              }));
    table.add("window.outer_position", on_own_window([](WebWindow& window, const PageArgs&) {
                  const QPoint position = window.pos();
                  return PageAnswer(nlohmann::json{{"x", position.x()}, {"y", position.y()}});
              }));
}

} // namespace travalto
