#pragma once

#include "editing/checks/ErrorMarks.h"

#include <QFrame>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QTableWidget;

// The frames that show the error list of a check run: a plain list of lines,
// or a list whose lines the user marks as processed. A chosen line (a click,
// or releasing Enter or Space on it) is reported with its index, which is the
// index of the result in the checker's sorted list. Both copy their text to
// the clipboard ("Копировать").

// Puts the text on the clipboard as plain text.
void CopyTextToClipboard(const QString& text);

class TFrmErrorListCustom : public QFrame
{
public:
    explicit TFrmErrorListCustom(QWidget* parent = nullptr);

    // The list's text as it is copied.
    virtual QString GetErrorsText() const = 0;
    // The index of the chosen line, -1 for none.
    virtual int GetSelectedErrorIndex() const = 0;
    // Starts filling the list of that code.
    virtual void BeginAddErrors(const QString& ErrorListCode);
    virtual void AddError(const QString& ErrorText) = 0;
    virtual void EndAddErrors();
    // Empties the list.
    virtual void Clear();
    // The list is done with: what the user did with it is kept. Called once
    // by whoever closes or discards the frame, before it is freed.
    virtual void CloseList();

    // Puts the list's text on the clipboard; with Flash the link turns blue
    // meanwhile.
    void CopyErrors(bool Flash);

    // Sender and index of a chosen line.
    std::function<void(QObject* sender, int index)> OnErrorSelect;

    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* lbCopy = nullptr;
    QMenu* pmList = nullptr;
    QAction* miCopy = nullptr;

protected:
    // Reports a chosen line (nothing for -1).
    void SelectError(int index);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // True for releasing Enter or Space.
    static bool IsChoosingKey(const QEvent* event);

    QString FErrorListCode;
};

// The plain list.
class TfrmErrorList : public TFrmErrorListCustom
{
public:
    explicit TfrmErrorList(QWidget* parent = nullptr);

    QString GetErrorsText() const override;
    int GetSelectedErrorIndex() const override;
    void AddError(const QString& ErrorText) override;
    void Clear() override;

    QListWidget* lbErrorList = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The list with marks ("Обработано"), kept under the list code in the
// database when the list closes and read back when the same texts appear
// again. Marked lines can be hidden.
class TfrmErrorListGrid : public TFrmErrorListCustom
{
public:
    explicit TfrmErrorListGrid(QWidget* parent = nullptr);

    QString GetErrorsText() const override;
    int GetSelectedErrorIndex() const override;
    void BeginAddErrors(const QString& ErrorListCode) override;
    void AddError(const QString& ErrorText) override;
    void EndAddErrors() override;
    // The marks so far are kept, then the lines go.
    void Clear() override;
    void CloseList() override;

    // What a click on the mark of a line does.
    void ToggleMark(int row);
    void SetAllMarks(bool marked);
    void SetHideMarked(bool hide);
    const TErrorMarkList& Marks() const { return FRows; }

    QTableWidget* grErrorList = nullptr;
    QLabel* lbHideShowMark = nullptr;
    QAction* miHideShowMark = nullptr;
    QAction* miMarkAll = nullptr;
    QAction* N2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRows();
    void ShowMark(int row);

    TErrorMarkList FRows;
};
