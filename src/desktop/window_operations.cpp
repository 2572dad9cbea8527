/*
 * Holds the table of commands with which a page controls its own window. An entry reads its
 * arguments through the helpers above the table, calls the shell for call.window and turns the
 * result into a JSON payload or a failure. The setters answer null, and the queries answer a
 * boolean or an object. Arguments are checked before the shell is called, so a refused call leaves
 * the window as it was.
 */
#include "desktop/window_operations.hpp"

#include <cmath>
#include <limits>

#include "app/app.hpp"

namespace vellacor::desktop {
namespace {

using shell::Answer;
using shell::Call;
using Json = nlohmann::json;

constexpr auto Sync = CommandKind::Sync;

Answer answer(Result<void> result) {
  if (!result) return fail(result.error());
  return shell::Payload{Json(nullptr)};
}

Json bounds_json(const shell::Bounds& bounds) {
  return Json{{"x", bounds.x}, {"y", bounds.y}, {"width", bounds.width}, {"height", bounds.height}};
}

// A finite number member.
Result<double> number(const Call& call, std::string_view key) {
  // Integers and fractions are both accepted and come back as a double. coordinate and length
  // build on this and add their own ranges.
  Args args(call.command, call.args);
  auto found = args.value(key);
  if (!found) return fail(found.error());
  const Json& value = **found;
  if (!value.is_number()) {
    // The argument error of a decoder that refuses this value, with the type expected here.
    std::string error = value.is_string() ? args.boolean(key).error() : args.text(key).error();
    // The text before the last ", expected" is kept and the type is replaced, so an ending such as
    // ", expected X" becomes ", expected f64". Were the phrase absent, substr would keep the whole
    // text.
    return fail(error.substr(0, error.rfind(", expected")) + ", expected f64");
  }
  double number = value.get<double>();
  // NaN has to be stopped here: comparisons with it are false, so it would slip through the range
  // checks in coordinate and length.
  if (!std::isfinite(number)) return fail(args.error(key, "invalid value, expected f64"));
  return number;
}

Result<int> coordinate(const Call& call, std::string_view key) {
  auto value = number(call, key);
  if (!value) return fail(value.error());
  // The limit is 1073741823 in either direction. It is tested on the double, before the
  // conversion, so the rounded value is sure to fit an int.
  if (std::abs(*value) > std::numeric_limits<int>::max() / 2) {
    return fail(Args(call.command, call.args).error(key, "invalid value, expected i32"));
  }
  // lround takes halves away from zero: 12.5 becomes 13 and -12.5 becomes -13.
  return static_cast<int>(std::lround(*value));
}

Result<double> length(const Call& call, std::string_view key) {
  auto value = number(call, key);
  if (!value) return fail(value.error());
  // Both ends are allowed, so 0 and 100000 pass. Fractions are kept, unlike in coordinate.
  if (*value < 0 || *value > 100'000) {
    return fail(Args(call.command, call.args).error(key, "invalid value, expected a size"));
  }
  return *value;
}

// Declares `name` as a reference to the decoded value, or returns the error from the enclosing
// function. It expands to several statements, so it cannot be the sole body of an if. The lambdas
// using it name Answer as their return type, because their return statements differ in type.
#define TRY_ARG(name, expr)                         \
  auto name##_arg = (expr);                         \
  if (!name##_arg) return fail(name##_arg.error()); \
  auto& name = *name##_arg

const Command kOperations[] = {
    {"event_listen", Sync,
     [](App&, const Call& call) -> Answer {
       // The event name must be present and be text, though its value is not used further. The
       // answer is null and nothing is registered here.
       TRY_ARG(event, Args(call.command, call.args).text("event"));
       (void)event;
       return shell::Payload{Json(nullptr)};
     }},
    {"event_unlisten", Sync,
     [](App&, const Call& call) -> Answer {
       TRY_ARG(event, Args(call.command, call.args).text("event"));
       (void)event;
       return shell::Payload{Json(nullptr)};
     }},
    {"window_close", Sync,
     [](App& app, const Call& call) { return answer(app.shell.close_window(call.window)); }},
    {"window_minimize", Sync,
     [](App& app, const Call& call) { return answer(app.shell.minimize_window(call.window)); }},
    {"window_maximize", Sync,
     [](App& app, const Call& call) { return answer(app.shell.set_maximized(call.window, true)); }},
    {"window_unmaximize", Sync,
     [](App& app, const Call& call) {
       return answer(app.shell.set_maximized(call.window, false));
     }},
    {"window_toggle_maximize", Sync,
     [](App& app, const Call& call) -> Answer {
       // The state is read first and its opposite is set. If it cannot be read, the window is left
       // alone.
       auto maximized = app.shell.is_maximized(call.window);
       if (!maximized) return fail(maximized.error());
       return answer(app.shell.set_maximized(call.window, !*maximized));
     }},
    {"window_is_maximized", Sync,
     [](App& app, const Call& call) -> Answer {
       auto maximized = app.shell.is_maximized(call.window);
       if (!maximized) return fail(maximized.error());
       return shell::Payload{Json(*maximized)};
     }},
    {"window_set_always_on_top", Sync,
     [](App& app, const Call& call) -> Answer {
       TRY_ARG(on_top, Args(call.command, call.args).boolean("onTop"));
       return answer(app.shell.set_always_on_top(call.window, on_top));
     }},
    {"window_start_dragging", Sync,
     [](App& app, const Call& call) { return answer(app.shell.start_dragging(call.window)); }},
    {"window_set_size", Sync,
     [](App& app, const Call& call) -> Answer {
       TRY_ARG(width, length(call, "width"));
       // Both sizes are decoded before the window changes, so a bad height does not leave a new
       // width behind. If both are bad, the error names the width.
       TRY_ARG(height, length(call, "height"));
       return answer(app.shell.set_window_size(call.window, width, height));
     }},
    {"window_set_min_size", Sync,
     [](App& app, const Call& call) -> Answer {
       TRY_ARG(width, length(call, "width"));
       TRY_ARG(height, length(call, "height"));
       return answer(app.shell.set_window_min_size(call.window, width, height));
     }},
    {"window_set_position", Sync,
     [](App& app, const Call& call) -> Answer {
       TRY_ARG(x, coordinate(call, "x"));
       TRY_ARG(y, coordinate(call, "y"));
       return answer(app.shell.set_window_position(call.window, x, y));
     }},
    {"window_inner_size", Sync,
     [](App& app, const Call& call) -> Answer {
       auto size = app.shell.inner_size(call.window);
       if (!size) return fail(size.error());
       // The size is in physical pixels, and the scale factor lets the page convert it: a width of
       // 1600 at a factor of 2 is 800 logical pixels, the unit window_set_size takes.
       return shell::Payload{Json{
           {"width", size->width}, {"height", size->height}, {"scaleFactor", size->scale_factor}}};
     }},
    {"window_outer_bounds", Sync,
     [](App& app, const Call& call) -> Answer {
       auto bounds = app.shell.outer_bounds(call.window);
       if (!bounds) return fail(bounds.error());
       return shell::Payload{bounds_json(*bounds)};
     }},
    {"window_work_area", Sync,
     [](App& app, const Call& call) -> Answer {
       auto area = app.shell.work_area(call.window);
       if (!area) return fail(area.error());
       // Two layers are unwrapped: a failed call was returned above, while a call that succeeds
       // without an area answers null.
       return shell::Payload{*area ? bounds_json(**area) : Json(nullptr)};
     }},
};

}  // namespace

// The span views a static array, so it stays valid for as long as the program runs.
std::span<const Command> window_operations() {
  return kOperations;
}

}  // namespace vellacor::desktop
