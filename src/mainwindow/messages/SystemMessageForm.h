#pragma once

#include "core/data/DataSet.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class TkvbDBEdit;

// The viewer of one system message ("Описание сообщения"). It works on the
// list's rows: it shows the list's current message and its buttons move that
// row. A TEXT message shows in a plain memo; an HTML one is written as an
// ANSI file in the preview folder (under the setting TempDir) and shown in a
// browser, with "Печать" handing another copy to the HTML print preview. The
// preview folder goes when the viewer closes.
class TfrmSystemMessage : public QDialog, private IDataSetObserver
{
    Q_OBJECT

public:
    TfrmSystemMessage(TDataSet& list, QWidget* parent = nullptr);
    ~TfrmSystemMessage() override;

    // Shows the current message again.
    void DescriptionChanged();
    void Print();
    // The folder of the HTML files.
    QString PreviewFolder() const;
    // True while an HTML message is shown.
    bool ShowsHtml() const;

    QLabel* lblCaption = nullptr;
    TkvbDBEdit* edCreateDate = nullptr;
    TkvbDBEdit* edUserName = nullptr;
    TkvbDBEdit* edComputerName = nullptr;
    QPlainTextEdit* edDescription = nullptr;
    QTextBrowser* htmlPanel = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnPrint = nullptr;

private:
    QString WriteHtmlFile() const;
    void CurrentRowChanged(TDataSet&, int) override { DescriptionChanged(); }
    void DataSetReset(TDataSet&) override { DescriptionChanged(); }
    void DataSetDestroyed(TDataSet&) override { m_list = nullptr; }

    TDataSet* m_list;
};
