#pragma once

#include <QList>
#include <QString>

class TfrmBaseOrderView;

// The pages of one document in page order, so that a page can reach its
// siblings by their editor identifiers. The list does not own the pages:
// whoever made the list frees them.
class TOrderViewList
{
public:
    // Appends the page and answers its index.
    int Add(TfrmBaseOrderView* page);
    TfrmBaseOrderView* GetItem(int index) const;
    int Count() const { return int(FList.size()); }

    // The first page whose UID equals the text exactly (letter case counts);
    // none raises Exception "Форма "<uid>" не найдена".
    TfrmBaseOrderView* VBN(const QString& UID) const;
    // Whether VBN would find a page.
    bool ViewExists(const QString& UID) const;

    QList<TfrmBaseOrderView*>::const_iterator begin() const { return FList.cbegin(); }
    QList<TfrmBaseOrderView*>::const_iterator end() const { return FList.cend(); }

private:
    TfrmBaseOrderView* Find(const QString& UID) const;

    QList<TfrmBaseOrderView*> FList;
};
