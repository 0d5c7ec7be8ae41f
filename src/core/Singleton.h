#pragma once

#include <memory>
#include <typeinfo>
#include <type_traits>
#include <utility>

// Base of the objects that exist once per process (registries, facades, the
// open-document parameter store): reached through TSingleton::Instance<T>().
// Every object of a descendant, made by Instance or by Create, goes to the end
// of one process-wide list that owns it; ReleaseAll frees the list newest
// first, so an object made while another was being constructed outlives it.
// The list is locked: any thread may ask for an instance.
//
// A descendant that keeps its constructors private befriends TSingleton.
class TSingleton
{
public:
    virtual ~TSingleton();
    TSingleton(const TSingleton&) = delete;
    TSingleton& operator=(const TSingleton&) = delete;

    // The object of exactly class T (descendants of T do not count): the oldest one
    // in the list, or a new one made by T's default constructor and added to it.
    // Asking for T again while T's constructor runs throws EAssertionFailed.
    template <class T>
    static T& Instance()
    {
        static_assert(std::is_base_of_v<TSingleton, T>, "a TSingleton descendant");
        return static_cast<T&>(instanceOf(typeid(T), []() -> TSingleton* { return new T(); }));
    }

    // A new object of class T made with args, added to the end of the list even
    // when one of class T exists already (Instance keeps answering the older one).
    template <class T, class... Args>
    static T& Create(Args&&... args)
    {
        static_assert(std::is_base_of_v<TSingleton, T>, "a TSingleton descendant");
        T* object = new T(std::forward<Args>(args)...);
        adopt(std::unique_ptr<TSingleton>(object));
        return *object;
    }

    // Frees every object of the list, the newest first, and leaves the list empty;
    // called at program termination (and by tests). Objects outlive no later call.
    static void ReleaseAll();

protected:
    TSingleton() = default;

private:
    using Factory = TSingleton* (*)();
    static TSingleton& instanceOf(const std::type_info& type, Factory make);
    static void adopt(std::unique_ptr<TSingleton> object);
};
