#pragma once

#include <QGroupBox>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;

// A framed group of radio buttons in columns, bound to no field: the request
// pages map its item index to the stored code themselves, so that a code the
// items do not know shows no item and is not lost on reading.
class TRequestRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    TRequestRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent = nullptr);
    ~TRequestRadioGroup() override;

    // The checked item; -1 for none.
    int ItemIndex() const;
    // Checks the item; none for -1 or an item that does not exist.
    void SetItemIndex(int item);
    QAbstractButton* Button(int item) const;
    int Count() const;
    void SetItemEnabled(int item, bool enabled);
    bool ItemEnabled(int item) const;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);

signals:
    // The user checked an item.
    void Clicked(int item);

private:
    QButtonGroup* FButtons = nullptr;
    std::vector<bool> FEnabled;
    bool FReadOnly = false;
};
