#pragma once
// The stand-in for the platform's bridge to Java classes: the game creates an object of a service
// class by its name and calls one of its methods with a string; the service calls a method of a
// named scene object by name with one string (SendToObject).
//
// Service classes live in a registry by class name. On a desktop "com.android.boot.faker.
// AndroidHelper" is DesktopAdService (registered from the start). Every message sent to a created
// object passes the bridge's observers and its history (the scripted play's `expect bridge`).
//
//   auto obj = engine::JavaBridge::CreateObject("com.android.boot.faker.AndroidHelper");
//   if (obj) obj->Call("invoke", "ClickGameWin");
//   engine::JavaBridge::Sent().back().argument;   // "ClickGameWin"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// An object of a Java-side class.
class JavaObject {
public:
    virtual ~JavaObject();
    /// Calls `method` with one string argument. False (and an error logged by the caller) when
    /// the class has no such method.
    virtual bool Call(std::string_view method, const std::string& argument) = 0;
};

class JavaBridge {
public:
    using Factory = std::function<std::unique_ptr<JavaObject>()>;

    /// One call of a method of a created object, in the order sent.
    struct Message {
        std::string className;
        std::string method;
        std::string argument;
    };
    using Observer = std::function<void(const Message&)>;

    /// Registers (or replaces) a class by name.
    static void RegisterClass(const std::string& className, Factory factory);
    /// Removes a class: creating it fails from then on (a platform without the service).
    static void UnregisterClass(const std::string& className);
    static bool HasClass(std::string_view className);
    /// Creates an object of the class with no constructor arguments. Null when the class is not
    /// registered (error then holds why).
    static std::unique_ptr<JavaObject> CreateObject(std::string_view className, std::string* error = nullptr);

    /// Observers see every call of a created object's methods before the object gets it.
    static int AddObserver(Observer observer);
    static void RemoveObserver(int id);
    /// The last kHistory calls, oldest first, and how many calls there were in all.
    static const std::deque<Message>& Sent();
    static std::size_t SentTotal();
    static void ClearSent();
    static constexpr std::size_t kHistory = 4096;

    /// The Java side calling a method of a scene object by the object's name with one string.
    /// Logs an error and returns false when no active object has that name or none of its
    /// components has the method.
    static bool SendToObject(std::string_view objectName, std::string_view method, const std::string& argument);

    /// Back to the desktop registry (the desktop service only), no observers, empty history.
    static void Reset();
};

}  // namespace engine
