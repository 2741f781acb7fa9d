#include "platform/rtl/XmlDoc.h"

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
  case QXmlStreamReader::NoToken:
  case QXmlStreamReader::Invalid: return xtNone;
  default: return xtOther;
  }
}

String TXmlReader::Name() const { return FReader->name().toString(); }

QHash<String, String> TXmlReader::Attributes() const
{
  QHash<String, String> A;
  for (const QXmlStreamAttribute& At : FReader->attributes())
    A.insert(At.qualifiedName().toString(), At.value().toString());
  return A;
}

String TXmlReader::Attribute(const String& Name) const { return FReader->attributes().value(Name).toString(); }

String TXmlReader::Text() const { return FReader->text().toString(); }

String TXmlReader::ProcessingInstructionTarget() const { return FReader->processingInstructionTarget().toString(); }

String TXmlReader::ProcessingInstructionData() const { return FReader->processingInstructionData().toString(); }

String TXmlReader::ReadElementText() { return FReader->readElementText(QXmlStreamReader::SkipChildElements); }

Int64 TXmlReader::LineNumber() const { return FReader->lineNumber(); }

Int64 TXmlReader::ColumnNumber() const { return FReader->columnNumber(); }

bool TXmlReader::HasError() const { return FReader->hasError(); }

String TXmlReader::ErrorString() const { return FReader->errorString(); }
