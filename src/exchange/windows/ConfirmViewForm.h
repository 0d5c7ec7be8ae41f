#pragma once

#include "editing/forms/AbstractForm.h"
#include "editing/forms/BaseDialog.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;
class TCollapsePanel;
class TConfirmList;
class TDataSet;
class TFiltereddxDBGrid;
class TFltPanel;
class TkvbDateEdit;

// One package of a delivery confirmation with the results of its first
// processing and of each of its files, the results as the user reads them.
struct TConfirmPackage
{
    QString name;
    QString docTypeCheck;
    QString decryption;
    QString unpacking;
    // File name and result, by file.
    std::vector<std::pair<QString, QString>> files;
};

// The packages of the message in the order they were stored.
std::vector<TConfirmPackage> ReadConfirmPackages(int messageId);

// "Описание сообщения": the data of the list's current message, read-only,
// and below one folded block per package of the message.
class TConfirmEventForm : public TfrmBaseDialog
{
    Q_OBJECT

public:
    TConfirmEventForm(TDataSet& list, QWidget* parent = nullptr);
    ~TConfirmEventForm() override;

    const std::vector<TCollapsePanel*>& PackageBlocks() const { return m_blocks; }
    QLineEdit* FieldEdit(const QString& caption) const;

private:
    std::vector<std::pair<QString, QLineEdit*>> m_fields;
    std::vector<TCollapsePanel*> m_blocks;
};

// "Уведомление о доставке": the delivery confirmations of a period.
// "Обновить" reads the period's dates (an unreadable one is refused, the list
// staying as it was) and the list anew; "Просмотр" or a double click opens
// the current message.
class TConfirmViewForm : public TAbstract_Form
{
    Q_OBJECT

public:
    explicit TConfirmViewForm(QWidget* parent = nullptr);
    ~TConfirmViewForm() override;

    // Opens the window modally over the active window.
    static void ShowConfirms(QWidget* owner);

    TConfirmList& List() { return *m_list; }
    void Refresh();
    void OpenCurrent();

    TkvbDateEdit* edBeginDate = nullptr;
    TkvbDateEdit* edEndDate = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnView = nullptr;
    TFiltereddxDBGrid* grdConfirms = nullptr;
    TFltPanel* pnlFilters = nullptr;

protected:
    void done(int r) override;

private:
    void ArrangeColumns();
    void Guarded(const std::function<void()>& work);

    std::unique_ptr<TConfirmList> m_list;
};
