/*
 * Implements the part of the script bridge that needs no platform entry: it records the method
 * name and answers the other calls with constants. getStaticMethodInfo has to run first, because
 * the calls dispatched by name read the static it writes. Lookups and boolean calls report true,
 * numeric calls give zero, so a script's sequence of lookup and call runs through without reaching
 * the platform.
 */
#include "platform/JniHelperForLua.h"

std::string JniHelperForLua::NowMathodName;

JniHelperForLua::JniHelperForLua() = default;

JniHelperForLua::~JniHelperForLua()
{
    // The maps hold bare pointers, so clearing them drops the entries without freeing what they
    // point to.
    m_classes.clear();
    m_methods.clear();
    m_objects.clear();
}

bool JniHelperForLua::getStaticMethodInfo(const char *, const char *methodName, const char *)
{
    // A script that passes nil names no method: every later typed call then does nothing.
    NowMathodName = methodName != nullptr ? methodName : "";
    // True even for a name no typed call knows; such a name shows up only later, as a call without
    // effect or an empty text.
    return true;
}

// Leaves NowMathodName alone, so a name chosen earlier still holds; the instance calls below take
// their method name as an argument.
bool JniHelperForLua::getMethodInfo(const char *, const char *, const char *)
{
    return true;
}

bool JniHelperForLua::CallStaticBooleanMethod(std::string)
{
    return true;
}

jbyte JniHelperForLua::CallStaticByteMethod(std::string)
{
    return 0;
}

jchar JniHelperForLua::CallStaticCharMethod(std::string)
{
    return 0;
}

jshort JniHelperForLua::CallStaticShortMethod(std::string)
{
    return 0;
}

jint JniHelperForLua::CallStaticIntMethod(std::string)
{
    return 0;
}

jlong JniHelperForLua::CallStaticLongMethod(std::string)
{
    return 0;
}

jfloat JniHelperForLua::CallStaticFloatMethod(std::string)
{
    return 0.0f;
}

jdouble JniHelperForLua::CallStaticDoubleMethod(std::string)
{
    return 0.0;
}

std::string JniHelperForLua::CallObjectMethod(const char *, const char *, std::string)
{
    return std::string();
}

bool JniHelperForLua::CallBooleanMethod(const char *, const char *, std::string)
{
    return true;
}

jbyte JniHelperForLua::CallByteMethod(const char *, const char *, std::string)
{
    return 0;
}

jchar JniHelperForLua::CallCharMethod(const char *, const char *, std::string)
{
    return 0;
}

jshort JniHelperForLua::CallShortMethod(const char *, const char *, std::string)
{
    return 0;
}

jint JniHelperForLua::CallIntMethod(const char *, const char *, std::string)
{
    return 0;
}

jlong JniHelperForLua::CallLongMethod(const char *, const char *, std::string)
{
    return 0;
}

jfloat JniHelperForLua::CallFloatMethod(const char *, const char *, std::string)
{
    return 0.0f;
}

jdouble JniHelperForLua::CallDoubleMethod(const char *, const char *, std::string)
{
    return 0.0;
}

void JniHelperForLua::CallVoidMethod(const char *, const char *, std::string) {}

void JniHelperForLua::FindClass(const char *) {}

void JniHelperForLua::GetMethodID(const char *, const char *, const char *) {}

void JniHelperForLua::NewObject(const char *, const char *, const char *, std::string) {}

void JniHelperForLua::GetObjectClass(const char *, const char *) {}

// The environment pointer is not read, so null is accepted here and in CheckException.
void JniHelperForLua::ClearException(JNIEnv *, const char *) {}

void JniHelperForLua::CheckException(JNIEnv *, const char *) {}
