#pragma once

#include "directories/items/AnketaForms.h"

// The questionnaire editors by person kind and format version. Callers reach
// them through CreateAnketaForm and CreateCurrentAnketaForm; the classes are
// declared here for the tests and for the factory.

// The natural-person editors' base (caption "Анкета физического лица").
class TfrmDirectoryItemAnketaI : public TfrmDirectoryItemAnketa
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaI(QWidget* parent = nullptr);
    bool IsResident() override;
};

class TfrmDirectoryItemAnketaIV2 : public TfrmDirectoryItemAnketaI
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaIV2(QWidget* parent = nullptr);
};

class TfrmDirectoryItemAnketaIV3 : public TfrmDirectoryItemAnketaIV2
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaIV3(QWidget* parent = nullptr);
};

class TfrmDirectoryItemAnketaIV4 : public TfrmDirectoryItemAnketaIV3
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaIV4(QWidget* parent = nullptr);
};

class TfrmDirectoryItemAnketaIClr1 : public TfrmDirectoryItemAnketaIV3
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaIClr1(QWidget* parent = nullptr);
};

class TfrmDirectoryItemAnketaIClr2 : public TfrmDirectoryItemAnketaIClr1
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaIClr2(QWidget* parent = nullptr);
};

// The legal entity of the first format (caption "Анкета юридического лица").
class TfrmDirectoryItemAnketaJ : public TfrmDirectoryItemAnketa
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaJ(QWidget* parent = nullptr);
    bool IsResident() override;
};

// The later legal-entity editors' base: one page instead of tabs.
class TfrmDirectoryItemAnketaV2 : public TfrmDirectoryItemAnketa
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaV2(QWidget* parent = nullptr);
    bool IsResident() override;
};

class TfrmDirectoryItemAnketaJV2 : public TfrmDirectoryItemAnketaV2
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaJV2(QWidget* parent = nullptr);
};

class TfrmDirectoryItemAnketaJ3 : public TfrmDirectoryItemAnketaJV2
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaJ3(QWidget* parent = nullptr);
};

class TfrmDirectoryItemAnketaJ4 : public TfrmDirectoryItemAnketaJ3
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaJ4(QWidget* parent = nullptr);
};

class TfrmDirectoryItemAnketaJ5 : public TfrmDirectoryItemAnketaJ4
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaJ5(QWidget* parent = nullptr);
};

class TfrmDirectoryItemAnketaJClr1 : public TfrmDirectoryItemAnketaJ5
{
    Q_OBJECT

public:
    explicit TfrmDirectoryItemAnketaJClr1(QWidget* parent = nullptr);
};
