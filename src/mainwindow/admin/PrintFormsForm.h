#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TDocPrintFormItem;
class TDocPrintFormVersionItem;
class TDocWithSomePRCollection;

// "Настройка отображения печатных форм": the kind, its version (list and
// label hidden when the kind has one version) and the version's print forms,
// the active one selected. A click on a form makes it the version's active
// form in the collection at once; the caller keeps (Post) or discards
// (Cancel) the choices by how the window closed.
class TChangePrintFormForm : public QDialog
{
    Q_OBJECT

public:
    explicit TChangePrintFormForm(QWidget* parent = nullptr);
    ~TChangePrintFormForm() override;

    // Lists the collection's kinds and chooses the first.
    void SetData(TDocWithSomePRCollection* data);

    // The kind and version shown (nullptr for none).
    TDocPrintFormItem* CurrentKind() const;
    TDocPrintFormVersionItem* CurrentVersion() const;

    QLabel* lbDocType = nullptr;
    QComboBox* cbDocType = nullptr;
    QLabel* lbVersion = nullptr;
    QComboBox* cbVersion = nullptr;
    QGroupBox* rgPrintForms = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

private:
    void KindChosen(int index);
    void VersionChosen(int index);
    void ClearForms();

    TDocWithSomePRCollection* m_data = nullptr;
    QButtonGroup* m_forms = nullptr;
    QVBoxLayout* m_formsLayout = nullptr;
};
