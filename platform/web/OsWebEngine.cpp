#include "OsWebEnginePrivate.h"

#include "OsDispatch.h"
#include "OsLog.h"

#include <cmath>
#include <mutex>

namespace {

OsLog const& osWebEngineLog()
{
    static OsLog log("com.folira.platform", "WebEngine");
    return log;
}

constexpr int osWebMaxValueDepth = 64;

OsResult<std::optional<OsValue>> osWebConvert(JSCValue* value, int depth)
{
    if (!value || jsc_value_is_undefined(value))
        return std::optional<OsValue>();
    if (depth > osWebMaxValueDepth)
        return OsWebMakeError(OsWebError::JavaScriptResultTypeIsUnsupported, "script value nested too deeply");
    if (jsc_value_is_null(value))
        return std::optional<OsValue>(OsValue());
    if (jsc_value_is_boolean(value))
        return std::optional<OsValue>(OsValue(bool(jsc_value_to_boolean(value))));
    if (jsc_value_is_number(value)) {
        double d = jsc_value_to_double(value);
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
            return std::optional<OsValue>(OsValue(int64_t(d)));
        return std::optional<OsValue>(OsValue(d));
    }
    if (jsc_value_is_string(value)) {
        char* s = jsc_value_to_string(value);
        OsValue v(std::string(s ? s : ""));
        g_free(s);
        return std::optional<OsValue>(std::move(v));
    }
    if (jsc_value_is_function(value))
        return OsWebMakeError(OsWebError::JavaScriptResultTypeIsUnsupported, "a function has no value form");
    if (jsc_value_is_array_buffer(value)) {
        gsize size = 0;
        auto* bytes = static_cast<uint8_t const*>(jsc_value_array_buffer_get_data(value, &size));
        return std::optional<OsValue>(OsValue(OsData(bytes, bytes + size)));
    }
    if (jsc_value_is_typed_array(value)) {
        gsize size = 0;
        auto* bytes = static_cast<uint8_t const*>(jsc_value_typed_array_get_data(value, &size));
        gsize elementSize = 1;
        switch (jsc_value_typed_array_get_type(value)) {
        case JSC_TYPED_ARRAY_INT16: case JSC_TYPED_ARRAY_UINT16: elementSize = 2; break;
        case JSC_TYPED_ARRAY_INT32: case JSC_TYPED_ARRAY_UINT32: case JSC_TYPED_ARRAY_FLOAT32: elementSize = 4; break;
        case JSC_TYPED_ARRAY_INT64: case JSC_TYPED_ARRAY_UINT64: case JSC_TYPED_ARRAY_FLOAT64: elementSize = 8; break;
        default: break;
        }
        return std::optional<OsValue>(OsValue(OsData(bytes, bytes + size * elementSize)));
    }
    if (jsc_value_is_array(value)) {
        JSCValue* lengthValue = jsc_value_object_get_property(value, "length");
        double length = lengthValue ? jsc_value_to_double(lengthValue) : 0;
        if (lengthValue)
            g_object_unref(lengthValue);
        if (!std::isfinite(length) || length < 0 || length > 1e7)
            return OsWebMakeError(OsWebError::JavaScriptResultTypeIsUnsupported, "array too long");
        OsArray array;
        array.reserve(size_t(length));
        for (guint i = 0; i < guint(length); ++i) {
            JSCValue* element = jsc_value_object_get_property_at_index(value, i);
            auto converted = osWebConvert(element, depth + 1);
            if (element)
                g_object_unref(element);
            if (!converted)
                return converted.error();
            // As JSON does: undefined elements read as null.
            array.push_back(converted->value_or(OsValue()));
        }
        return std::optional<OsValue>(OsValue(std::move(array)));
    }
    if (jsc_value_is_object(value)) {
        // Dates become their time (seconds since 1970), as JSON-minded callers expect a number.
        if (jsc_value_object_is_instance_of(value, "Date")) {
            JSCValue* time = jsc_value_object_invoke_method(value, "getTime", G_TYPE_NONE);
            double ms = time ? jsc_value_to_double(time) : NAN;
            if (time)
                g_object_unref(time);
            return std::optional<OsValue>(OsValue(OsDate::fromTimeIntervalSince1970(ms / 1000)));
        }
        OsDictionary dictionary;
        gchar** names = jsc_value_object_enumerate_properties(value);
        for (gchar** name = names; name && *name; ++name) {
            JSCValue* property = jsc_value_object_get_property(value, *name);
            bool skip = property && (jsc_value_is_function(property) || jsc_value_is_undefined(property));
            if (skip) {
                g_object_unref(property);
                continue;
            }
            auto converted = osWebConvert(property, depth + 1);
            if (property)
                g_object_unref(property);
            if (!converted) {
                g_strfreev(names);
                return converted.error();
            }
            dictionary.set(*name, converted->value_or(OsValue()));
        }
        g_strfreev(names);
        return std::optional<OsValue>(OsValue(std::move(dictionary)));
    }
    return OsWebMakeError(OsWebError::JavaScriptResultTypeIsUnsupported, "unsupported script value");
}

} // namespace

OsError OsWebMakeError(OsWebError code, std::string const& description)
{
    return OsError(OsWebErrorDomain, int64_t(code), description);
}

OsWebEvaluationResult OsWebRequireNonNullResult(OsWebEvaluationResult result)
{
    if (result && result->isNull()) {
        OsError error = OsWebMakeError(OsWebError::JavaScriptResultTypeIsUnsupported, "The script returned null");
        error.userInfo().set(OsWebJavaScriptNullResultKey, true);
        return error;
    }
    return result;
}

OsResult<double> OsWebFiniteNumber(OsValue const& value, double limit)
{
    if (!value.isNumber() || value.isBool())
        return OsWebMakeError(OsWebError::JavaScriptResultTypeIsUnsupported, "expected a number from the script");
    double d = value.realValue();
    if (!std::isfinite(d) || std::fabs(d) > limit)
        return OsWebMakeError(OsWebError::JavaScriptResultTypeIsUnsupported, "number from the script out of range");
    return d;
}

bool OsWebEngineEnsureToolkit()
{
    static std::once_flag once;
    static bool available = false;
    OS_ASSERT_MAIN_THREAD();
    std::call_once(once, [] {
        if (!g_getenv("DISPLAY") && !g_getenv("WAYLAND_DISPLAY")) {
            osWebEngineLog().error("No display: web views are unavailable");
            return;
        }
        available = gtk_init_check(nullptr, nullptr);
        if (!available)
            osWebEngineLog().error("The toolkit could not open the display: web views are unavailable");
    });
    return available;
}

OsResult<std::optional<OsValue>> OsWebValueFromJSC(JSCValue* value)
{
    return osWebConvert(value, 0);
}

JSCValue* OsWebValueToJSC(JSCContext* context, OsValue const& value)
{
    switch (value.kind()) {
    case OsValue::Kind::Null:
        return jsc_value_new_null(context);
    case OsValue::Kind::Bool:
        return jsc_value_new_boolean(context, value.boolValue());
    case OsValue::Kind::Integer:
    case OsValue::Kind::Real:
        return jsc_value_new_number(context, value.realValue());
    case OsValue::Kind::String: {
        GBytes* bytes = g_bytes_new(value.ifString()->data(), value.ifString()->size());
        JSCValue* string = jsc_value_new_string_from_bytes(context, bytes);
        g_bytes_unref(bytes);
        return string;
    }
    case OsValue::Kind::Data: {
        OsData const& data = value.dataValue();
        GBytes* bytes = g_bytes_new(data.data(), data.size());
        JSCValue* buffer = jsc_value_new_array_buffer(context, const_cast<void*>(g_bytes_get_data(bytes, nullptr)),
            g_bytes_get_size(bytes), reinterpret_cast<GDestroyNotify>(g_bytes_unref), bytes);
        return buffer ? buffer : jsc_value_new_null(context);
    }
    case OsValue::Kind::Date:
        return jsc_value_new_number(context, value.dateValue().timeIntervalSince1970());
    case OsValue::Kind::UID:
        return jsc_value_new_number(context, double(value.ifUID()->value));
    case OsValue::Kind::Array: {
        JSCValue* array = jsc_value_new_array(context, G_TYPE_NONE);
        guint index = 0;
        for (auto const& element : value.arrayValue()) {
            JSCValue* item = OsWebValueToJSC(context, element);
            jsc_value_object_set_property_at_index(array, index++, item);
            g_object_unref(item);
        }
        return array;
    }
    case OsValue::Kind::Dictionary: {
        JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
        for (auto const& [key, element] : value.dictionaryValue()) {
            JSCValue* item = OsWebValueToJSC(context, element);
            jsc_value_object_set_property(object, key.c_str(), item);
            g_object_unref(item);
        }
        return object;
    }
    }
    return jsc_value_new_undefined(context);
}

OsError OsWebErrorFromGError(GError const* error, OsWebError fallback)
{
    if (!error)
        return OsWebMakeError(fallback, "the engine reported no reason");
    if (error->domain == WEBKIT_JAVASCRIPT_ERROR && error->code == WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED) {
        OsError result = OsWebMakeError(OsWebError::JavaScriptExceptionOccurred, error->message);
        result.userInfo().set(OsWebJavaScriptExceptionMessageKey, std::string(error->message));
        return result;
    }
    if (error->domain == WEBKIT_JAVASCRIPT_ERROR)
        return OsWebMakeError(OsWebError::JavaScriptResultTypeIsUnsupported, error->message);
    return OsWebMakeError(fallback, error->message);
}
