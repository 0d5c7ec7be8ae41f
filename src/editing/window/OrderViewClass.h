#pragma once

#include <QString>

#include <functional>

class TfrmBaseOrderView;

// A page class as the page registry keeps it: how to make a fresh page and
// the class-level question whether a document gets that page at all, asked
// before any page of the class exists. OrderViewClassOf<T>() describes T,
// which declares its own static VisibleForThisDoc when it needs one.
struct TOrderViewClass
{
    // A page made from a description carries it in its maker.
    using TCreate = std::function<TfrmBaseOrderView*()>;
    using TVisibleForThisDoc = bool (*)(int DocID);

    QString ClassName;
    TCreate Create;
    TVisibleForThisDoc VisibleForThisDoc = nullptr;

    bool IsSet() const { return bool(Create); }
};

template <class T>
TOrderViewClass OrderViewClassOf()
{
    return TOrderViewClass{QString::fromLatin1(T::staticMetaObject.className()),
                           []() -> TfrmBaseOrderView* { return new T(); }, &T::VisibleForThisDoc};
}
