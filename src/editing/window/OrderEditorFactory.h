#pragma once

#include "documents/ports/OrderEditorFactory.h"
#include "editing/window/OrderViewClass.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TOrderViewList;

// The page registry: editor identifiers (table order_views) mapped to page
// classes. It is filled at start-up and only read afterwards; every call of
// GetOrderViewList makes fresh pages, so that no two windows share one.
class TOrderEditorFactory final : public IOrderEditorFactory
{
public:
    TOrderEditorFactory();
    ~TOrderEditorFactory() override;
    TOrderEditorFactory(const TOrderEditorFactory&) = delete;
    TOrderEditorFactory& operator=(const TOrderEditorFactory&) = delete;

    // Registers the class under the identifier (letter case does not count).
    // An identifier registered already keeps its first class, and the logged
    // warning "Попытка двойной регистрации OrderView ..." is shown.
    void RegisterEditor(const QString& UID, const TOrderViewClass& EditorClass);
    template <class T>
    void RegisterEditor(const QString& UID)
    {
        RegisterEditor(UID, OrderViewClassOf<T>());
    }
    // Registers the class unless the identifier has one already, so that
    // installing the pages twice warns of nothing.
    void RegisterEditorOnce(const QString& UID, const TOrderViewClass& EditorClass)
    {
        if (!FindEditor(UID))
            RegisterEditor(UID, EditorClass);
    }
    template <class T>
    void RegisterEditorOnce(const QString& UID)
    {
        RegisterEditorOnce(UID, OrderViewClassOf<T>());
    }

    // The class registered under the identifier (any letter case), or null.
    const TOrderViewClass* FindEditor(const QString& UID) const;
    // The number of registered identifiers.
    int Count() const { return int(FEditors.size()); }
    // The registered identifiers in the order they were registered.
    QStringList RegisteredEditors() const;

    // Fresh pages of the document in page order (pages a class declines by
    // VisibleForThisDoc left out; unregistered identifiers as stand-in pages),
    // or null when its descriptor lists no pages. The caller owns the list
    // and the pages, which have no parent.
    std::unique_ptr<TOrderViewList> GetOrderViewList(int DocID) const;
    // The id of the active descriptor of the order type; none raises
    // "Тип поручения "<type>" в базе данных не зарегистрирован либо не активен.".
    int GetOrderDescrID(const QString& order_type_id) const;

    // Places a disabled preview of one page of an order (its second page),
    // an owner-list advice or a corporate action (its first) at the top of
    // the host widget (TDocumentPreview); other kinds, documents whose pages
    // cannot be made and a missing page show nothing. Orders 05 and 06 show
    // their page's questionnaire editor instead.
    void ShowPreview(int docId, QObject* host) override;

private:
    std::vector<std::pair<QString, TOrderViewClass>> FEditors;
};

// The program's one registry.
TOrderEditorFactory& OrderEditorFactoryRegistry();
