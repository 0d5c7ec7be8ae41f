#pragma once

#include <algorithm>
#include <memory>
#include <vector>

// Observers of a value that changes over time, and the view state the frame
// publishes to its editors once the document is shown.

template <class T>
class IObserver
{
public:
    virtual ~IObserver() = default;
    virtual void Update(const T& value) = 0;
};

template <class T>
using TObserverRef = std::shared_ptr<IObserver<T>>;

template <class T>
using TObserverList = std::vector<TObserverRef<T>>;

template <class T>
class IObservable
{
public:
    virtual ~IObservable() = default;
    virtual void Subscribe(const TObserverRef<T>& observer) = 0;
    virtual void Unsubscribe(const TObserverRef<T>& observer) = 0;
};

// Subscribes to a list it does not own (the list must outlive it): an
// observer is added once and removed when present.
template <class T>
class TObservable : public IObservable<T>
{
public:
    explicit TObservable(TObserverList<T>& list) : FList(list) {}

    void Subscribe(const TObserverRef<T>& observer) override
    {
        if (std::find(FList.begin(), FList.end(), observer) == FList.end())
            FList.push_back(observer);
    }
    void Unsubscribe(const TObserverRef<T>& observer) override
    {
        auto it = std::find(FList.begin(), FList.end(), observer);
        if (it != FList.end())
            FList.erase(it);
    }

private:
    TObserverList<T>& FList;
};

enum TViewState { vsUnknown, vsLoaded };

using TViewObservable = std::shared_ptr<IObservable<TViewState>>;
