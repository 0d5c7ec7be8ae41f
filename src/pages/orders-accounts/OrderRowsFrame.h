#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QToolButton;
class TDataSet;
class TFiltereddxDBGrid;

// A list of an order's rows beside its body: the caption, the grid and the
// buttons to add, edit and delete a row. The page that owns the rows does
// what the buttons ask (the frame only tells it) and says which columns show.
class TOrderRowsFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TOrderRowsFrame(QWidget* parent = nullptr);
    ~TOrderRowsFrame() override;

    QLabel* lbCaption = nullptr;
    TFiltereddxDBGrid* Grid = nullptr;
    QToolButton* btAdd = nullptr;
    QToolButton* btEdit = nullptr;
    QToolButton* btDel = nullptr;

    void SetCaption(const QString& caption);
    // The grid shows the rows; the named columns alone, with their captions ("field", "caption", ...).
    void ShowRows(TDataSet* rows, const QStringList& fieldsAndCaptions);

private:
    void ApplyColumns();
    QStringList FColumns;

signals:
    void AddClicked();
    // The edit button, or a double click on a row.
    void EditClicked();
    void DelClicked();
};

// The frame for a page's description.
QWidget* MakeOrderRowsFrame(QWidget* parent);
