/*
 * Carries a page's promise from a native call to its later outcome, and installs native functions
 * on the page. hold_promise takes its own references, so both functions outlive the call that
 * brought them. settle calls one, drops both and deletes the record, so it must run once for each
 * held promise.
 */
#include "shell/gtk/web_extension/page_functions.hpp"

#include <initializer_list>

namespace vellacor::shell {

PendingPromise* hold_promise(JSCValue* resolve, JSCValue* reject) {
  return new PendingPromise{JSC_VALUE(g_object_ref(resolve)), JSC_VALUE(g_object_ref(reject))};
}

void settle(PendingPromise* promise, JSCValue* value, const char* reason) {
  if (value) {
    g_object_unref(jsc_value_function_call(promise->resolve, JSC_TYPE_VALUE, value, G_TYPE_NONE));
  } else {
    g_object_unref(jsc_value_function_call(promise->reject, G_TYPE_STRING, reason, G_TYPE_NONE));
  }
  g_object_unref(promise->resolve);
  g_object_unref(promise->reject);
  delete promise;
}

void define_page_function(JSCContext* context, const char* name, const char* wrap,
                          JSCValue* native) {
  JSCValue* wrapper = jsc_context_evaluate(context, wrap, -1);
  // `wrap` must evaluate to a function, since it is called here with the native one.
  JSCValue* function = jsc_value_function_call(wrapper, JSC_TYPE_VALUE, native, G_TYPE_NONE);
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(global, name, static_cast<JSCValuePropertyFlags>(0),
                                        function);
  for (JSCValue* value : {global, function, wrapper}) g_object_unref(value);
}

}  // namespace vellacor::shell
