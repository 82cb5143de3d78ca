// The scripts' bridge for asking the platform things by name. It keeps the shape of a bridge into a
// managed runtime (look a class and a method up by name and signature, then make a typed call), but no such
// runtime exists here: only the method name counts. A script names a method with getStaticMethodInfo and
// then makes one typed call, which is dispatched on that name to the developer layer's Platform_CallBack
// table (JniHelperForLua_linux.cpp). The command dispatcher GameCall is reached through "gameCall".
//
// The method name is one process-wide value, shared by every instance: a name chosen through one object
// holds for calls made through any other until the next getStaticMethodInfo. Main thread only.
#pragma once

#include <map>
#include <string>

#include "cocoa/CCObject.h"

// The managed runtime's environment: a type name only. Nothing hands one out, so the two calls that take
// it receive null.
struct JNIEnv;

// The managed runtime's result widths.
typedef signed char jbyte;
typedef unsigned short jchar;
typedef short jshort;
typedef int jint;
typedef long long jlong;
typedef float jfloat;
typedef double jdouble;

class JniHelperForLua : public tern2d::CCObject
{
public:
    JniHelperForLua();
    ~JniHelperForLua() override;

    // Makes methodName (null reads as "") the current method name; the class name and the signature are
    // not looked at. Always true.
    bool getStaticMethodInfo(const char *className, const char *methodName, const char *signature);
    // True; changes nothing.
    bool getMethodInfo(const char *className, const char *methodName, const char *signature);

    // ---- Calls dispatched on the current method name ----
    // "onExit", "closeWebView" and "onOpenMemberCenter" call the table entry of that name; any other name
    // does nothing. The text is not looked at.
    void CallStaticVoidMethod(std::string text);
    // With the method name "gameCall": GameCall(id, json); otherwise nothing.
    void CallStaticVoidMethod(int id, std::string json);
    // The text that the table entry of the method's name returns (the platform texts such as "getChannel"
    // or "getResPath"); "" for any other name and for a null answer.
    std::string CallStaticObjectMethod(std::string text);

    // ---- Typed calls that reach nothing here: fixed results ----
    bool CallStaticBooleanMethod(std::string text);
    jbyte CallStaticByteMethod(std::string text);
    jchar CallStaticCharMethod(std::string text);
    jshort CallStaticShortMethod(std::string text);
    jint CallStaticIntMethod(std::string text);
    jlong CallStaticLongMethod(std::string text);
    jfloat CallStaticFloatMethod(std::string text);
    jdouble CallStaticDoubleMethod(std::string text);
    std::string CallObjectMethod(const char *className, const char *methodName, std::string text);
    bool CallBooleanMethod(const char *className, const char *methodName, std::string text);
    jbyte CallByteMethod(const char *className, const char *methodName, std::string text);
    jchar CallCharMethod(const char *className, const char *methodName, std::string text);
    jshort CallShortMethod(const char *className, const char *methodName, std::string text);
    jint CallIntMethod(const char *className, const char *methodName, std::string text);
    jlong CallLongMethod(const char *className, const char *methodName, std::string text);
    jfloat CallFloatMethod(const char *className, const char *methodName, std::string text);
    jdouble CallDoubleMethod(const char *className, const char *methodName, std::string text);
    void CallVoidMethod(const char *className, const char *methodName, std::string text);
    void FindClass(const char *className);
    void GetMethodID(const char *className, const char *methodName, const char *signature);
    void NewObject(const char *className, const char *methodName, const char *signature, std::string text);
    void GetObjectClass(const char *className, const char *methodName);
    static void ClearException(JNIEnv *env, const char *text);
    static void CheckException(JNIEnv *env, const char *text);

    // The current method name, "" until the first getStaticMethodInfo. Never cleared.
    static std::string NowMathodName;

private:
    // Classes, methods and objects of the managed runtime, by name: never filled on this platform.
    std::map<std::string, void *> m_classes;
    std::map<std::string, void *> m_methods;
    std::map<std::string, void *> m_objects;
};

// Runs platform command `id` with its arguments in the JSON text `json`: reads the command's members,
// calls its Platform_CallBack entry and, for the commands that answer, adds the answer as a native event
// before returning. A text that is not JSON reads as null, so every member reads as its default (0, false,
// ""); a member of another JSON type reads as its default too. Unknown ids do nothing. Scripts' thread.
void GameCall(int id, const std::string &json);
