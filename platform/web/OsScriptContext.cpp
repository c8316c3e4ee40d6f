#include "OsScriptContext.h"

#include "OsLog.h"
#include "OsWebEnginePrivate.h"

#include <jsc/jsc.h>

namespace {

OsLog const& osScriptContextLog()
{
    static OsLog log("com.folira.platform", "ScriptContext");
    return log;
}

struct OsScriptExportedFunction {
    OsScriptContext::Function function;
};

// One completion, called once on its queue.
struct OsScriptOnce {
    OsScriptContext::Completion completion;
    OsDispatchQueueRef queue;
    void finish(OsResult<OsValue> result)
    {
        if (!completion)
            return;
        auto block = std::move(completion);
        completion = nullptr;
        queue->async([block = std::move(block), result = std::move(result)] { block(result); });
    }
};

} // namespace

struct OsScriptContext::Impl {
    OsDispatchQueueRef queue;
    JSCVirtualMachine* machine { nullptr };
    JSCContext* context { nullptr };

    // Only on queue.
    JSCContext* ensureContext()
    {
        if (!context) {
            machine = jsc_virtual_machine_new();
            context = jsc_context_new_with_virtual_machine(machine);
        }
        return context;
    }

    OsError takeException()
    {
        JSCException* exception = jsc_context_get_exception(context);
        char const* message = exception ? jsc_exception_get_message(exception) : nullptr;
        OsError error = OsWebMakeError(OsWebError::JavaScriptExceptionOccurred, message ? message : "script exception");
        error.userInfo().set(OsWebJavaScriptExceptionMessageKey, std::string(message ? message : ""));
        if (exception) {
            error.userInfo().set(OsWebJavaScriptExceptionLineNumberKey, int64_t(jsc_exception_get_line_number(exception)));
            if (char const* source = jsc_exception_get_source_uri(exception))
                error.userInfo().set(OsWebJavaScriptExceptionSourceURLKey, std::string(source));
        }
        jsc_context_clear_exception(context);
        return error;
    }

    // A result value as ours; undefined is null here (a script runtime's
    // function may well return nothing).
    OsResult<OsValue> convert(JSCValue* value)
    {
        auto converted = OsWebValueFromJSC(value);
        if (!converted)
            return converted.error();
        return converted->value_or(OsValue());
    }

    // The answer of a finished evaluation or call: its exception, the raw value
    // for a caller that wants to wait on it, or its platform form.
    OsResult<OsValue> finish(JSCContext* ctx, JSCValue* value, JSCValue** rawOut)
    {
        if (jsc_context_get_exception(ctx)) {
            if (value)
                g_object_unref(value);
            return takeException();
        }
        if (rawOut) {
            *rawOut = value;
            return OsValue();
        }
        auto result = convert(value);
        if (value)
            g_object_unref(value);
        return result;
    }

    OsResult<OsValue> evaluate(std::string const& source, std::string const& sourceURL, JSCValue** rawOut)
    {
        JSCContext* ctx = ensureContext();
        JSCValue* value = jsc_context_evaluate_with_source_uri(ctx, source.c_str(), gssize(source.size()), sourceURL.c_str(), 1);
        return finish(ctx, value, rawOut);
    }

    OsResult<OsValue> call(std::string const& name, OsArray const& arguments, JSCValue** rawOut)
    {
        JSCContext* ctx = ensureContext();
        JSCValue* function = jsc_context_get_value(ctx, name.c_str());
        if (!function || !jsc_value_is_function(function)) {
            if (function)
                g_object_unref(function);
            return OsWebMakeError(OsWebError::InvalidArgument, "no script function named " + name);
        }
        std::vector<JSCValue*> values;
        for (auto const& argument : arguments)
            values.push_back(OsWebValueToJSC(ctx, argument));
        JSCValue* value = jsc_value_function_callv(function, guint(values.size()), values.data());
        for (auto* v : values)
            g_object_unref(v);
        g_object_unref(function);
        return finish(ctx, value, rawOut);
    }

    // Completes with the value, or once the promise it is settles.
    void settle(JSCValue* value, std::shared_ptr<OsScriptOnce> once)
    {
        if (!value || !jsc_value_is_object(value) || !jsc_value_object_is_instance_of(value, "Promise")) {
            once->finish(convert(value));
            if (value)
                g_object_unref(value);
            return;
        }
        auto makeCallback = [this, once](bool fulfilled) {
            struct Data {
                Impl* impl;
                std::shared_ptr<OsScriptOnce> once;
                bool fulfilled;
            };
            auto* data = new Data { this, once, fulfilled };
            return jsc_value_new_function_variadic(context, nullptr, G_CALLBACK(+[](GPtrArray* args, gpointer user) -> JSCValue* {
                auto* data = static_cast<Data*>(user);
                JSCValue* argument = args && args->len > 0 ? static_cast<JSCValue*>(g_ptr_array_index(args, 0)) : nullptr;
                if (data->fulfilled) {
                    data->once->finish(data->impl->convert(argument));
                } else {
                    char* text = argument ? jsc_value_to_string(argument) : g_strdup("rejected");
                    OsError error = OsWebMakeError(OsWebError::JavaScriptExceptionOccurred, text ? text : "rejected");
                    error.userInfo().set(OsWebJavaScriptExceptionMessageKey, std::string(text ? text : ""));
                    g_free(text);
                    data->once->finish(error);
                }
                return nullptr;
            }), data, [](gpointer user) { delete static_cast<Data*>(user); }, G_TYPE_NONE);
        };
        JSCValue* onFulfilled = makeCallback(true);
        JSCValue* onRejected = makeCallback(false);
        JSCValue* chained = jsc_value_object_invoke_method(value, "then", JSC_TYPE_VALUE, onFulfilled, JSC_TYPE_VALUE, onRejected, G_TYPE_NONE);
        if (chained)
            g_object_unref(chained);
        g_object_unref(onFulfilled);
        g_object_unref(onRejected);
        g_object_unref(value);
        if (jsc_context_get_exception(context))
            once->finish(takeException());
    }
};

OsScriptContext::OsScriptContext() : OsObject(), m_impl(std::make_unique<Impl>()) { }

OsScriptContext::~OsScriptContext()
{
    // The engine objects belong to the context's thread: release them there.
    JSCContext* context = m_impl->context;
    JSCVirtualMachine* machine = m_impl->machine;
    if (context || machine) {
        m_impl->queue->async([context, machine] {
            if (context)
                g_object_unref(context);
            if (machine)
                g_object_unref(machine);
        });
    }
}

std::shared_ptr<OsScriptContext> OsScriptContext::create(std::string label)
{
    auto context = std::shared_ptr<OsScriptContext>(new OsScriptContext);
    context->m_impl->queue = OsWorkloop::create(std::move(label));
    return context;
}

OsDispatchQueueRef OsScriptContext::queue() const { return m_impl->queue; }

void OsScriptContext::evaluateScript(std::string source, std::string sourceURL, Completion completion, OsDispatchQueueRef completionQueue)
{
    auto once = std::make_shared<OsScriptOnce>(OsScriptOnce { std::move(completion), completionQueue ? completionQueue : OsDispatchQueue::main() });
    m_impl->queue->async([weak = weakAs<OsScriptContext>(), source = std::move(source), sourceURL = std::move(sourceURL), once] {
        auto self = weak.lock();
        if (!self)
            return once->finish(OsWebMakeError(OsWebError::WebViewInvalidated, "the script context went away"));
        JSCValue* raw = nullptr;
        auto result = self->m_impl->evaluate(source, sourceURL, &raw);
        if (!result)
            return once->finish(result.error());
        self->m_impl->settle(raw, once);
    });
}

void OsScriptContext::callFunction(std::string name, OsArray arguments, Completion completion, OsDispatchQueueRef completionQueue)
{
    auto once = std::make_shared<OsScriptOnce>(OsScriptOnce { std::move(completion), completionQueue ? completionQueue : OsDispatchQueue::main() });
    m_impl->queue->async([weak = weakAs<OsScriptContext>(), name = std::move(name), arguments = std::move(arguments), once] {
        auto self = weak.lock();
        if (!self)
            return once->finish(OsWebMakeError(OsWebError::WebViewInvalidated, "the script context went away"));
        JSCValue* raw = nullptr;
        auto result = self->m_impl->call(name, arguments, &raw);
        if (!result)
            return once->finish(result.error());
        self->m_impl->settle(raw, once);
    });
}

void OsScriptContext::setFunction(std::string name, Function function)
{
    m_impl->queue->async([weak = weakAs<OsScriptContext>(), name = std::move(name), function = std::move(function)] {
        auto self = weak.lock();
        if (!self)
            return;
        JSCContext* ctx = self->m_impl->ensureContext();
        auto* exported = new OsScriptExportedFunction { function };
        JSCValue* value = jsc_value_new_function_variadic(ctx, name.c_str(), G_CALLBACK(+[](GPtrArray* args, gpointer user) -> JSCValue* {
            auto* exported = static_cast<OsScriptExportedFunction*>(user);
            JSCContext* ctx = jsc_context_get_current();
            OsArray arguments;
            for (guint i = 0; args && i < args->len; ++i) {
                auto converted = OsWebValueFromJSC(static_cast<JSCValue*>(g_ptr_array_index(args, i)));
                if (!converted) {
                    jsc_context_throw(ctx, converted.error().localizedDescription().c_str());
                    return jsc_value_new_undefined(ctx);
                }
                arguments.push_back(converted->value_or(OsValue()));
            }
            auto result = exported->function(arguments);
            if (!result) {
                jsc_context_throw(ctx, result.error().localizedDescription().c_str());
                return jsc_value_new_undefined(ctx);
            }
            return OsWebValueToJSC(ctx, *result);
        }), exported, [](gpointer user) { delete static_cast<OsScriptExportedFunction*>(user); }, JSC_TYPE_VALUE);
        jsc_context_set_value(ctx, name.c_str(), value);
        g_object_unref(value);
    });
}

void OsScriptContext::setValue(std::string name, OsValue value)
{
    m_impl->queue->async([weak = weakAs<OsScriptContext>(), name = std::move(name), value = std::move(value)] {
        auto self = weak.lock();
        if (!self)
            return;
        JSCContext* ctx = self->m_impl->ensureContext();
        JSCValue* jsValue = OsWebValueToJSC(ctx, value);
        jsc_context_set_value(ctx, name.c_str(), jsValue);
        g_object_unref(jsValue);
    });
}

OsResult<OsValue> OsScriptContext::evaluateScriptNow(std::string const& source, std::string const& sourceURL)
{
    if (OsDispatchQueue::current() != m_impl->queue) {
        osScriptContextLog().fault("evaluateScriptNow called off the context's queue");
        return OsWebMakeError(OsWebError::InvalidArgument, "not on the script context's queue");
    }
    return m_impl->evaluate(source, sourceURL, nullptr);
}

OsResult<OsValue> OsScriptContext::callFunctionNow(std::string const& name, OsArray const& arguments)
{
    if (OsDispatchQueue::current() != m_impl->queue) {
        osScriptContextLog().fault("callFunctionNow called off the context's queue");
        return OsWebMakeError(OsWebError::InvalidArgument, "not on the script context's queue");
    }
    return m_impl->call(name, arguments, nullptr);
}
