/*
 * Reads XML as a stream of tokens and escapes text for writing it. The reader wraps a
 * QXmlStreamReader: ReadNext moves to the next token, and the accessors then describe that token
 * until the next move. XmlText and XmlAttr share one escaping routine that differs only in the
 * extra characters an attribute value needs. AppendUtf8 adds encoded text to the end of a byte
 * buffer.
 */
#include "platform/rtl/XmlDoc.h"

#include <QStringEncoder>
#include <QXmlStreamReader>

TXmlReader::TXmlReader(const QByteArray& Bytes) : FReader(std::make_unique<QXmlStreamReader>(Bytes)) {}

TXmlReader::~TXmlReader() = default;

bool TXmlReader::AtEnd() const { return FReader->atEnd(); }

TXmlToken TXmlReader::ReadNext()
{
  switch (FReader->readNext()) {
  case QXmlStreamReader::StartElement: return xtStartElement;
  case QXmlStreamReader::EndElement: return xtEndElement;
  case QXmlStreamReader::Characters: return xtCharacters;
  case QXmlStreamReader::ProcessingInstruction: return xtProcessingInstruction;
  // Invalid follows a parse error, premature end of input included; HasError and ErrorString give
  // the cause.
  case QXmlStreamReader::NoToken:
  case QXmlStreamReader::Invalid: return xtNone;
  default: return xtOther;
  }
}

String TXmlReader::Name() const { return FReader->name().toString(); }

QHash<String, String> TXmlReader::Attributes() const
{
  QHash<String, String> A;
  // Keys keep their namespace prefix, whereas Name() gives an element's name without it.
  for (const QXmlStreamAttribute& At : FReader->attributes())
    A.insert(At.qualifiedName().toString(), At.value().toString());
  return A;
}

String TXmlReader::Attribute(const String& Name) const { return FReader->attributes().value(Name).toString(); }

String TXmlReader::Text() const { return FReader->text().toString(); }

String TXmlReader::ProcessingInstructionTarget() const { return FReader->processingInstructionTarget().toString(); }

String TXmlReader::ProcessingInstructionData() const { return FReader->processingInstructionData().toString(); }

// Must be called on a start element; it moves the reader to the matching end element and drops the
// text of child elements.
String TXmlReader::ReadElementText() { return FReader->readElementText(QXmlStreamReader::SkipChildElements); }

Int64 TXmlReader::LineNumber() const { return FReader->lineNumber(); }

Int64 TXmlReader::ColumnNumber() const { return FReader->columnNumber(); }

bool TXmlReader::HasError() const { return FReader->hasError(); }

String TXmlReader::ErrorString() const { return FReader->errorString(); }

bool XmlAllowedChar(char32_t C)
{
  return C == 0x9 || C == 0xA || C == 0xD || (C >= 0x20 && C <= 0xD7FF) || (C >= 0xE000 && C <= 0xFFFD) ||
         (C >= 0x10000 && C <= 0x10FFFF);
}

static String XmlEscaped(const String& S, bool Attribute)
{
  String R;
  R.reserve(S.size() + 16);
  const qsizetype N = S.size();
  for (qsizetype I = 0; I < N; ++I) {
    const char16_t C = S[I].unicode();
    // A valid pair is copied whole, since either half alone would be replaced below.
    if (QChar::isHighSurrogate(C) && I + 1 < N && QChar::isLowSurrogate(S[I + 1].unicode())) {
      R += S[I];
      R += S[++I];
      continue;
    }
    switch (C) {
    case '&': R += QStringLiteral("&amp;"); continue;
    case '<': R += QStringLiteral("&lt;"); continue;
    case '>': R += QStringLiteral("&gt;"); continue;
    // Parsers turn a raw carriage return into a line feed; the reference preserves it.
    case '\r': R += QStringLiteral("&#13;"); continue;
    default: break;
    }
    if (Attribute) {
      switch (C) {
      case '"': R += QStringLiteral("&quot;"); continue;
      case '\'': R += QStringLiteral("&apos;"); continue;
      // Raw tabs and line feeds in an attribute value would be read back as spaces.
      case '\t': R += QStringLiteral("&#9;"); continue;
      case '\n': R += QStringLiteral("&#10;"); continue;
      default: break;
      }
    }
    R += QChar::isSurrogate(C) || !XmlAllowedChar(C) ? QChar(0xFFFD) : QChar(C);
  }
  return R;
}

String XmlText(const String& S) { return XmlEscaped(S, false); }

String XmlAttr(const String& S) { return XmlEscaped(S, true); }

void AppendUtf8(QByteArray& Bytes, QStringView Text)
{
  // Stateless: a text ending in half a surrogate pair leaves nothing for the next.
  thread_local QStringEncoder Utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
  // Grows by the worst case, then cuts back to what was written: "é" after 3 bytes ends at 5.
  const qsizetype At = Bytes.size();
  Bytes.resize(At + Utf8.requiredSpace(Text.size()));
  char* End = Utf8.appendToBuffer(Bytes.data() + At, Text);
  Bytes.truncate(End - Bytes.constData());
}
