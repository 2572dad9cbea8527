/*
 * Links command names to the code behind them. A body decodes the arguments it needs with Args,
 * hands them to a subsystem, often with the part of AppState it works on, and wraps the outcome as
 * a payload or an error. Decoding comes first, so a call with bad arguments fails before the
 * subsystem is touched. The Sync or Async mark decides where a body runs: Async bodies can overlap
 * with one another and with the main thread, so they rely on the locks inside the state objects.
 */
#include "app/commands.hpp"

#include "app/app.hpp"
#include "attachments/attachment_store.hpp"
#include "attachments/record_json.hpp"
#include "desktop/app_menu.hpp"
#include "desktop/login_item.hpp"
#include "desktop/main_window.hpp"
#include "oauth/loopback_listener.hpp"
#include "reminders/notify.hpp"
#include "reminders/set_reminders.hpp"
#include "snapshot/snapshot_store.hpp"
#include "speech/dictation.hpp"
#include "storage/keyring.hpp"
#include "storage/own_key_vault.hpp"
#include "storage/session_vault.hpp"
#include "storage/workspace_file.hpp"
#include "system/external_links.hpp"
#include "system/quit_protocol.hpp"
#include "system/tray.hpp"
#include "widget/widget_bridge.hpp"

namespace vellacor {
namespace {

using shell::Answer;
using shell::Call;
using Json = nlohmann::json;

constexpr auto Sync = CommandKind::Sync;
constexpr auto Async = CommandKind::Async;

// Turns a body's outcome into the call's answer: a value, `null` for nothing, or the
// body's sentence.
Answer answer(Result<Json> result) {
  if (!result) return fail(result.error());
  return shell::Payload{std::move(*result)};
}
// Chosen when a subsystem answers Result<void>. Success still needs a payload, and JSON null
// stands for "done".
Answer answer(Result<void> result) {
  if (!result) return fail(result.error());
  return shell::Payload{Json(nullptr)};
}

// Evaluates `expr` once, keeps its Result in a local called `name_arg`, leaves the body with the
// error if it failed, and otherwise binds `name` to the value inside. It expands to several
// statements, so it must not be the lone branch of an `if` without braces. Bodies that use it
// spell out `-> Answer`, because their return statements differ in type.
#define TRY_ARG(name, expr)                         \
  auto name##_arg = (expr);                         \
  if (!name##_arg) return fail(name##_arg.error()); \
  auto& name = *name##_arg

// Commands whose subsystem is not part of this build answer with their own refusal once
// their arguments decode, so a page never takes a refusal for success.
Answer refuse(const char* sentence) {
  return fail(sentence);
}

// Row order carries no meaning, but names must be unique: dispatch stops at the first match, so a
// second row of the same name would never run. The bodies capture nothing and get what they need
// through `app` and `call`.
const Command kCommands[] = {
    {"read_workspace", Async,
     [](App& app, const Call&) -> Answer {
       // Three outcomes: a failure gives its error, nothing stored gives null, and stored text is
       // moved out as JsonText without being parsed here. In `**stored` the first star opens the
       // Result, the second the optional.
       auto stored = storage::read_workspace(app.state.storage_access);
       if (!stored) return fail(stored.error());
       if (!*stored) return shell::Payload{Json(nullptr)};
       return shell::Payload{shell::JsonText{std::move(**stored)}};
     }},
    {"write_workspace", Async,
     [](App& app, const Call& call) -> Answer {
       // The temporary Args is gone after this statement, yet `value` stays good, because it
       // points into `call.args`. It must not be kept beyond the body, since the call ends with
       // it.
       TRY_ARG(value, Args(call.command, call.args).value("value"));
       return answer(storage::write_workspace(app.state.storage_access, *value));
     }},
    {"read_snapshot", Sync,
     [](App& app, const Call&) {
       return answer(snapshot::read_snapshot(app.state.snapshot_access));
     }},
    {"write_snapshot", Sync,
     [](App& app, const Call& call) -> Answer {
       TRY_ARG(value, Args(call.command, call.args).value("value"));
       return answer(snapshot::write_snapshot(app.state.snapshot_access, *value));
     }},
    {"set_reminders", Async,
     [](App& app, const Call& call) -> Answer {
       Args args(call.command, call.args);
       TRY_ARG(owner, args.text("ownerId"));
       TRY_ARG(list, args.array("reminders"));
       // Members given twice, as paths within the list.
       std::vector<std::vector<std::string>> repeated;
       for (const auto& path : call.repeated_members) {
         // A path of just {"reminders"} names the argument itself, not something within the list,
         // and is skipped. Longer ones lose their first element: {"reminders", "a", "b"} becomes
         // {"a", "b"}, which is how read_reminder_list, given only the list, can match them.
         if (path.size() > 1 && path[0] == "reminders")
           repeated.emplace_back(path.begin() + 1, path.end());
       }
       auto reminders = reminders::read_reminder_list(*list, repeated);
       // A list that does not decode is reported as an argument error, in the same form as a wrong
       // type. A failure of set_reminders itself passes through in its own words.
       if (!reminders) return fail(args.error("reminders", reminders.error()));
       return answer(
           reminders::set_reminders(app.state.reminder_access, owner, std::move(*reminders)));
     }},
    {"notify", Sync,
     [](App& app, const Call& call) -> Answer {
       Args args(call.command, call.args);
       TRY_ARG(title, args.text("title"));
       TRY_ARG(body, args.text("body"));
       return answer(reminders::notify(app.shell, title, body));
     }},
    {"list_attachments", Async,
     [](App& app, const Call& call) -> Answer {
       TRY_ARG(owner, Args(call.command, call.args).text("ownerId"));
       return answer(attachments::list_attachments(app.state.storage_access, owner));
     }},
    {"purge_attachments", Async,
     [](App& app, const Call& call) -> Answer {
       TRY_ARG(owner, Args(call.command, call.args).text("ownerId"));
       auto removed = attachments::purge_attachments(app.state.storage_access, owner);
       // Wrapped by hand, because `answer` takes only a Json result or a void one.
       if (!removed) return fail(removed.error());
       return shell::Payload{Json(*removed)};
     }},
    {"remove_attachment", Async,
     [](App& app, const Call& call) -> Answer {
       Args args(call.command, call.args);
       TRY_ARG(owner, args.text("ownerId"));
       TRY_ARG(task, args.text("taskId"));
       TRY_ARG(id, args.text("id"));
       return answer(attachments::remove_attachment(app.state.storage_access, owner, task, id));
     }},
    {"read_attachment", Async,
     [](App& app, const Call& call) -> Answer {
       Args args(call.command, call.args);
       TRY_ARG(owner, args.text("ownerId"));
       TRY_ARG(task, args.text("taskId"));
       TRY_ARG(id, args.text("id"));
       auto stored = attachments::read_attachment(app.state.storage_access, owner, task, id);
       if (!stored) return fail(stored.error());
       return shell::Payload{std::move(*stored)};
     }},
    {"save_attachment", Async,
     [](App& app, const Call& call) -> Answer {
       Args args(call.command, call.args);
       TRY_ARG(owner, args.text("ownerId"));
       TRY_ARG(task, args.text("taskId"));
       TRY_ARG(id, args.text("id"));
       TRY_ARG(mime, args.text("mimeType"));
       // The page sends the bytes as the request body; the JSON array form is read too.
       std::string from_json;
       // `content` merely views bytes that belong to the request body or to `from_json`. That
       // string is declared out here for this reason: one local to the else branch would be
       // destroyed before save_attachment reads the view.
       std::string_view content;
       // Stays -1 when the content came as a JSON array; otherwise it takes whatever the body's
       // file() answers.
       int content_file = -1;
       // A request body wins: `bytes` is then not looked at, even if present. The identifiers and
       // the MIME type come from the arguments in both forms.
       if (call.body) {
         content = call.body->view();
         content_file = call.body->file();
       } else {
         TRY_ARG(list, args.array("bytes"));
         auto decoded = attachments::content_from_json(*list);
         if (!decoded) return fail(args.error("bytes", decoded.error()));
         // Moved before the view is taken. A view of `*decoded` would dangle once this block ends.
         from_json = std::move(*decoded);
         content = from_json;
       }
       return answer(attachments::save_attachment(app.state.storage_access, owner, task, id, mime,
                                                  content, content_file));
     }},
    {"finish_close", Sync,
     [](App& app, const Call& call) -> Answer {
       TRY_ARG(quit, Args(call.command, call.args).boolean("quit"));
       return answer(system::finish_close(app, quit));
     }},
    {"set_window_buttons", Sync,
     [](App& app, const Call& call) -> Answer {
       TRY_ARG(visible, Args(call.command, call.args).boolean("visible"));
       return answer(desktop::set_window_buttons(app, visible));
     }},
    {"set_menu_labels", Sync,
     [](App& app, const Call& call) -> Answer {
       Args args(call.command, call.args);
       TRY_ARG(labels, args.object("labels"));
       // nlohmann::json keeps members sorted by name, so the first bad label is the first by name,
       // not by the page's order: of {"b": 1, "a": 2} the 2 is reported. The check runs to the end
       // before set_menu_labels is called, so a bad label never leaves the menu half relabelled.
       for (const auto& [key, value] : labels->items()) {
         // Every member must be a text: reports the first that is not as the argument error.
         if (!value.is_string()) {
           // Called only for a value already known not to be a text, for the sake of its error
           // sentence.
           return fail(args.error("labels", attachments::text_value(value).error()));
         }
       }
       return answer(desktop::set_menu_labels(app, *labels));
     }},
    {"set_tray_labels", Sync,
     [](App& app, const Call& call) -> Answer {
       Args args(call.command, call.args);
       TRY_ARG(open, args.text("open"));
       TRY_ARG(quit, args.text("quit"));
       TRY_ARG(tooltip, args.text("tooltip"));
       // The widget item's label is decoded and has no item to go to.
       TRY_ARG(widget, args.optional_text("widget"));
       (void)widget;
       // Reached only once all four members have decoded: a number in `widget` fails the call,
       // while a null or missing one does not.
       return answer(system::set_tray_labels(app, open, quit, tooltip));
     }},
    {"get_autostart", Async,
     [](App&, const Call&) -> Answer {
       auto enabled = desktop::get_autostart();
       if (!enabled) return fail(enabled.error());
       return shell::Payload{Json(*enabled)};
     }},
    {"set_autostart", Async,
     [](App&, const Call& call) -> Answer {
       TRY_ARG(enabled, Args(call.command, call.args).boolean("enabled"));
       return answer(desktop::set_autostart(enabled));
     }},
    {"open_external", Sync,
     [](App& app, const Call& call) -> Answer {
       TRY_ARG(url, Args(call.command, call.args).text("url"));
       return answer(system::open_external(app, url));
     }},
    {"read_auth", Async,
     [](App& app, const Call&) {
       // Made for this one call on the worker's own stack, so concurrent key and session commands
       // do not share a keyring object; what they do share is storage_access.
       storage::SecretServiceKeyring keyring;
       return answer(storage::read_auth(app.state.storage_access, keyring));
     }},
    {"write_auth", Async,
     [](App& app, const Call& call) -> Answer {
       // A null or missing `session` is not refused. Both arrive as an empty optional, which
       // write_auth receives as such.
       TRY_ARG(session, Args(call.command, call.args).optional_text("session"));
       storage::SecretServiceKeyring keyring;
       return answer(storage::write_auth(app.state.storage_access, keyring, session));
     }},
    {"start_oauth_loopback", Async,
     [](App& app, const Call&) -> Answer {
       auto loopback = oauth::start_oauth_loopback(app);
       if (!loopback) return fail(loopback.error());
       // The doubled braces make an object with one member, {"redirectUri": ...}, since
       // nlohmann::json reads a list of pairs that start with a string as an object. Nothing else
       // of the loopback result reaches the page.
       return shell::Payload{Json{{"redirectUri", loopback->redirect_uri}}};
     }},
    {"cancel_oauth_loopback", Sync,
     [](App& app, const Call&) {
       // Being Sync, this can run while start_oauth_loopback is still busy on a worker.
       return answer(oauth::cancel_oauth_loopback(app.state.oauth_access));
     }},
    // The backend the page's cloud client talks to: {"url", "anonKey", "chinaUrl"}, or null.
    {"read_backend_config", Sync,
     [](App& app, const Call&) -> Answer {
       // Needs no lock of its own: Program's constructor sets the backend before a command can
       // come in.
       return shell::Payload{app.state.backend.page_value()};
     }},
    {"apple_reauthorize", Async, [](App&, const Call&) { return refuse("unavailable"); }},
    {"speech_start", Async,
     [](App& app, const Call& call) -> Answer {
       Args args(call.command, call.args);
       TRY_ARG(locale, args.text("locale"));
       TRY_ARG(mode, args.optional_text("mode"));
       auto number = speech::speech_start(app.state.speech_state, locale, mode);
       if (!number) return fail(number.error());
       return shell::Payload{Json(*number)};
     }},
    {"speech_stop", Async,
     [](App& app, const Call& call) -> Answer {
       // The page may leave `session` out, and speech_stop then gets an empty optional. A negative
       // or fractional number fails here, before the speech state is touched.
       TRY_ARG(session, Args(call.command, call.args).optional_u64("session"));
       auto phrases = speech::speech_stop(app.state.speech_state, session);
       if (!phrases) return fail(phrases.error());
       return shell::Payload{Json(*phrases)};
     }},
    {"speech_cancel", Async,
     [](App& app, const Call& call) -> Answer {
       TRY_ARG(session, Args(call.command, call.args).optional_u64("session"));
       auto cancelled = speech::speech_cancel(app.state.speech_state, session);
       // Whatever a successful cancel holds is dropped, and the page gets null.
       if (!cancelled) return fail(cancelled.error());
       return shell::Payload{Json(nullptr)};
     }},
    {"open_speech_settings", Sync,
     [](App&, const Call& call) -> Answer {
       TRY_ARG(page, Args(call.command, call.args).text("page"));
       auto opened = speech::open_speech_settings(page);
       if (!opened) return fail(opened.error());
       return shell::Payload{Json(nullptr)};
     }},
    {"get_desktop_widget", Sync,
     [](App& app, const Call&) -> Answer {
       // This body has no error branch, as get_desktop_widget answers a plain value and not a
       // Result.
       return shell::Payload{Json(widget::get_desktop_widget(app))};
     }},
    {"set_desktop_widget", Async,
     [](App& app, const Call& call) -> Answer {
       TRY_ARG(enabled, Args(call.command, call.args).boolean("enabled"));
       return answer(widget::set_enabled(app, enabled));
     }},
    {"read_desktop_widget", Sync,
     [](App& app, const Call&) -> Answer {
       return shell::Payload{widget::read_desktop_widget(app)};
     }},
    {"publish_desktop_widget", Sync,
     [](App& app, const Call& call) -> Answer {
       TRY_ARG(state, Args(call.command, call.args).value("state"));
       return answer(widget::publish_desktop_widget(app, *state));
     }},
    {"desktop_widget_action", Async,
     [](App& app, const Call& call) -> Answer {
       Args args(call.command, call.args);
       TRY_ARG(value, args.value("action"));
       // Decoding takes two stages: Args accepts any JSON value, then read_action checks its form.
       // A complaint from the second stage still concerns the argument, so it is worded through
       // `args.error`; failures of the action itself are not.
       auto action = widget::read_action(*value);
       if (!action) return fail(args.error("action", action.error()));
       return answer(widget::desktop_widget_action(app, *action));
     }},
    {"read_own_ai_key", Async,
     [](App& app, const Call&) {
       storage::SecretServiceKeyring keyring;
       // The address of the presence flag goes along so that the storage code can update it.
       // Program's fetch bridge reads the same flag through a lambda, on whatever thread it runs,
       // which is why the flag is atomic and must not be replaced by a local copy.
       return answer(
           storage::read_own_ai_key(app.state.storage_access, keyring, &app.state.own_key_stored));
     }},
    {"write_own_ai_key", Async,
     [](App& app, const Call& call) -> Answer {
       // As with the session, null and missing both mean an empty optional and are passed on, not
       // refused. The flag goes along here too, so that it can follow the write.
       TRY_ARG(key, Args(call.command, call.args).optional_text("key"));
       storage::SecretServiceKeyring keyring;
       return answer(storage::write_own_ai_key(app.state.storage_access, keyring, key,
                                               &app.state.own_key_stored));
     }},
};

}  // namespace

// The array has static storage, so this span, and the row pointers that dispatch hands to workers,
// stay valid after the caller returns.
std::span<const Command> command_table() {
  return kCommands;
}

}  // namespace vellacor
