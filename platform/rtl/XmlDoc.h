// XmlDoc.h: a pull reader of XML text for the layers above the platform,
// which see no XML parser of their own.
#pragma once

#include "platform/rtl/System.h"

#include <QHash>
#include <memory>

class QXmlStreamReader;

// Text for XML (and HTML) written by the exports, one rule each kind:
// XmlText for element content, XmlAttr for a value between quotes of
// either kind. Markup characters become entities; a carriage return (and in
// an attribute a tab and a line feed too) becomes a reference, so that a
// parser gives it back instead of normalising it. A character XML 1.0
// cannot hold at all (a control character, a lone surrogate, U+FFFE, U+FFFF)
// becomes U+FFFD: seen as replaced, never dropped unseen.
String XmlText(const String& S);
String XmlAttr(const String& S);
// Whether XML 1.0 can hold the code point.
bool XmlAllowedChar(char32_t C);
// Text appended to Bytes as UTF-8 with no copy in between, for XML written
// in pieces of a large part.
void AppendUtf8(QByteArray& Bytes, QStringView Text);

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
