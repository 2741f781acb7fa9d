// XmlDoc.h: a pull reader of XML text for the layers above the platform,
// which see no XML parser of their own.
#pragma once

#include "platform/rtl/System.h"

#include <QHash>
#include <memory>

class QXmlStreamReader;

enum TXmlToken { xtNone, xtStartElement, xtEndElement, xtCharacters, xtProcessingInstruction, xtOther };

class TXmlReader {
public:
  explicit TXmlReader(const QByteArray& Bytes);
  ~TXmlReader();
  TXmlReader(const TXmlReader&) = delete;
  TXmlReader& operator=(const TXmlReader&) = delete;

  bool AtEnd() const;
  TXmlToken ReadNext();
  // The element name of a start or end element.
  String Name() const;
  // The attributes of a start element by qualified name.
  QHash<String, String> Attributes() const;
  String Attribute(const String& Name) const;
  // The text of a characters token.
  String Text() const;
  String ProcessingInstructionTarget() const;
  String ProcessingInstructionData() const;
  // At a start element: its text up to its end element, child elements skipped.
  String ReadElementText();
  Int64 LineNumber() const;
  Int64 ColumnNumber() const;
  bool HasError() const;
  String ErrorString() const;

private:
  std::unique_ptr<QXmlStreamReader> FReader;
};
