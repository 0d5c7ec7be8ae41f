#pragma once

#include <QString>

#include <memory>

// The certificates of a transit participant with the powers of attorney under
// which each holder may sign, as the directory of transit participants keeps
// them: one small XML text
//
//   <certs><cert><name>subject</name>
//                <dover><dover_num/><dover_date/><dover_end_date/></dover>...
//          </cert>...</certs>
//
// and typed access to it. Every value is element text; reading a text of a
// child that is not there creates the child (empty). The node objects share
// the document: it lives while any of them does.

struct _xmlNode;
class TXMLDocHelper;

// One power of attorney (`dover`).
class IXMLDoverType
{
public:
    virtual ~IXMLDoverType() = default;
    virtual QString Dover_num() = 0;
    virtual void SetDover_num(const QString& value) = 0;
    virtual QString Dover_date() = 0;
    virtual void SetDover_date(const QString& value) = 0;
    // Empty or zero means unlimited.
    virtual QString Dover_end_date() = 0;
    virtual void SetDover_end_date(const QString& value) = 0;
};

// The `dover` children of a `cert`, directly under it.
class IXMLDoverTypeList
{
public:
    virtual ~IXMLDoverTypeList() = default;
    virtual int Count() const = 0;
    // The item at the index among the `dover` children; EListError outside them.
    virtual std::shared_ptr<IXMLDoverType> Items(int Index) = 0;
    // A new `dover` after the last child of the `cert`.
    virtual std::shared_ptr<IXMLDoverType> Add() = 0;
    // A new `dover` before the item at the index (at the end for Count).
    virtual std::shared_ptr<IXMLDoverType> Insert(int Index) = 0;
};

// One certificate (`cert`).
class IXMLCertType
{
public:
    virtual ~IXMLCertType() = default;
    // The certificate's subject (child `name`).
    virtual QString Name() = 0;
    virtual void SetName(const QString& value) = 0;
    virtual IXMLDoverTypeList& Dover() = 0;
};

// The document element `certs`: a collection of `cert`.
class IXMLCertsType
{
public:
    virtual ~IXMLCertsType() = default;
    virtual int Count() const = 0;
    virtual std::shared_ptr<IXMLCertType> Items(int Index) = 0;
    virtual std::shared_ptr<IXMLCertType> Add() = 0;
    virtual std::shared_ptr<IXMLCertType> Insert(int Index) = 0;
    // The text that is stored: the XML of the document element, no declaration.
    virtual QString XML() const = 0;
};

// The node classes over the document's elements.
class TXMLDoverType final : public IXMLDoverType
{
public:
    TXMLDoverType(std::shared_ptr<TXMLDocHelper> document, _xmlNode* node);
    QString Dover_num() override;
    void SetDover_num(const QString& value) override;
    QString Dover_date() override;
    void SetDover_date(const QString& value) override;
    QString Dover_end_date() override;
    void SetDover_end_date(const QString& value) override;

private:
    std::shared_ptr<TXMLDocHelper> FDocument;
    _xmlNode* FNode;
};

class TXMLDoverTypeList final : public IXMLDoverTypeList
{
public:
    TXMLDoverTypeList(std::shared_ptr<TXMLDocHelper> document, _xmlNode* node);
    int Count() const override;
    std::shared_ptr<IXMLDoverType> Items(int Index) override;
    std::shared_ptr<IXMLDoverType> Add() override;
    std::shared_ptr<IXMLDoverType> Insert(int Index) override;

private:
    std::shared_ptr<TXMLDocHelper> FDocument;
    _xmlNode* FNode;
};

class TXMLCertType final : public IXMLCertType
{
public:
    TXMLCertType(std::shared_ptr<TXMLDocHelper> document, _xmlNode* node);
    QString Name() override;
    void SetName(const QString& value) override;
    IXMLDoverTypeList& Dover() override { return FDover; }

private:
    std::shared_ptr<TXMLDocHelper> FDocument;
    _xmlNode* FNode;
    TXMLDoverTypeList FDover;
};

class TXMLCertsType final : public IXMLCertsType
{
public:
    TXMLCertsType(std::shared_ptr<TXMLDocHelper> document, _xmlNode* node);
    int Count() const override;
    std::shared_ptr<IXMLCertType> Items(int Index) override;
    std::shared_ptr<IXMLCertType> Add() override;
    std::shared_ptr<IXMLCertType> Insert(int Index) override;
    QString XML() const override;

private:
    std::shared_ptr<TXMLDocHelper> FDocument;
    _xmlNode* FNode;
};

// Parses a stored text (declared windows-1251 in front when it carries no
// declaration of its own) and binds its document element as `certs`. A text
// that is not well-formed raises EXMLParse.
std::shared_ptr<IXMLCertsType> CertsFromXMLText(const QString& XMLText);
// A new document (version "1.0", no encoding) of one empty `certs`.
std::shared_ptr<IXMLCertsType> NewCertsXML();
