// FormReaderFuzzer.cpp: feeds form descriptions, text, binary and compact,
// to the readers and the converters. The first byte picks the path.
#include "platform/rtl/Classes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Drives the form readers, writers and converters with small classes that cover many kinds of
// property: plain values, enums, sets, a collection, a string list, a nested object, a component
// link, an event and custom data. Register makes them known by name before the first input is
// read. The first byte then selects one of four routes and the rest is the form. Exceptions mean a
// refused form and end the input quietly.
enum TKindF { kfOne, kfTwo, kfThree };
enum TFlagF { ffA, ffB, ffC };

class TItemF : public TCollectionItem {
  VELMORA_CLASS(TItemF)
public:
  using TCollectionItem::TCollectionItem;
  String Text;
  Integer Number = 0;
};

class TPartF : public TPersistent {
  VELMORA_CLASS(TPartF)
public:
  TSet<TFlagF> Flags;
  String Text;
};

class TNodeF : public TComponent {
  VELMORA_CLASS(TNodeF)
public:
  // The collection is given TItemF's class, so the items it creates carry the Text and Number
  // properties registered below.
  explicit TNodeF(TComponent* AOwner)
    : TComponent(AOwner), Items(std::make_unique<TCollection>(TItemF::StaticClass())),
      Lines(std::make_unique<TStringList>()), Part(std::make_unique<TPartF>())
  {
  }
  // Does nothing; it gives a form a registered method name to assign to OnClick.
  void Handler(TObject*) {}
  std::unique_ptr<TCollection> Items;
  std::unique_ptr<TStringList> Lines;
  std::unique_ptr<TPartF> Part;
  String Caption;
  Integer Left = 0;
  Int64 Big = 0;
  bool Flag = false;
  TKindF Kind = kfOne;
  double Ratio = 0;
  QChar Mark;
  TNodeF* Link = nullptr;
  QByteArray Blob;
  TNotifyEvent OnClick;

protected:
  // Adds two entries that are not registered properties. "Data" takes the whole stream into Blob
  // and is offered for writing only when Blob is not empty. "Values" is read-only: it has no
  // writer, and its floats are added to Ratio, so a list of 1.5 and 2 raises Ratio by 3.5.
  void DefineProperties(TFiler& Filer) override
  {
    TComponent::DefineProperties(Filer);
    Filer.DefineBinaryProperty(
      QStringLiteral("Data"), [this](TStream& S) { Blob = S.ReadBytes(Integer(S.Size())); },
      [this](TStream& S) { S.WriteBuffer(Blob); }, !Blob.isEmpty());
    Filer.DefineProperty(
      QStringLiteral("Values"),
      [this](TReader& R) {
        R.ReadListBegin();
        while (!R.EndOfList())
          Ratio += R.ReadFloat();
        R.ReadListEnd();
      },
      nullptr, false);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override
  {
    TComponent::Notification(AComponent, Operation);
    // Drops the link when its target is being removed, so that a later write of the form does not
    // follow a dangling pointer.
    if (Operation == opRemove && AComponent == Link)
      Link = nullptr;
  }
};

void Register()
{
  RegisterRtlClasses();
  RegisterEnum<TKindF>("TKindF", {"kfOne", "kfTwo", "kfThree"});
  RegisterEnum<TFlagF>("TFlagF", {"ffA", "ffB", "ffC"});
  RegisterClassInfo<TItemF, TCollectionItem>("TItemF")
    .Property("Text", [](const TItemF* I) { return I->Text; }, [](TItemF* I, const String& V) { I->Text = V; })
    .Property("Number", [](const TItemF* I) { return I->Number; }, [](TItemF* I, Integer V) { I->Number = V; });
  RegisterClassInfo<TPartF, TPersistent>("TPartF")
    .Property("Flags", [](const TPartF* P) { return P->Flags; }, [](TPartF* P, TSet<TFlagF> V) { P->Flags = V; })
    .Property("Text", [](const TPartF* P) { return P->Text; }, [](TPartF* P, const String& V) { P->Text = V; });
  // Items, Lines and Part have getters only, so a reader fills the objects the constructor made
  // instead of replacing them. The extra arguments for Flag and Kind equal the members' initial
  // values.
  RegisterClassInfo<TNodeF, TComponent>("TNodeF")
    .Property("Caption", [](const TNodeF* N) { return N->Caption; }, [](TNodeF* N, const String& V) { N->Caption = V; })
    .Property("Left", [](const TNodeF* N) { return N->Left; }, [](TNodeF* N, Integer V) { N->Left = V; })
    .Property("Big", [](const TNodeF* N) { return N->Big; }, [](TNodeF* N, Int64 V) { N->Big = V; })
    .Property("Flag", [](const TNodeF* N) { return N->Flag; }, [](TNodeF* N, bool V) { N->Flag = V; }, false)
    .Property("Kind", [](const TNodeF* N) { return N->Kind; }, [](TNodeF* N, TKindF V) { N->Kind = V; }, kfOne)
    .Property("Ratio", [](const TNodeF* N) { return N->Ratio; }, [](TNodeF* N, double V) { N->Ratio = V; })
    .Property("Mark", [](const TNodeF* N) { return N->Mark; }, [](TNodeF* N, QChar V) { N->Mark = V; })
    .Property("Items", [](const TNodeF* N) { return N->Items.get(); })
    .Property("Lines", [](const TNodeF* N) { return N->Lines.get(); })
    .Property("Part", [](const TNodeF* N) { return N->Part.get(); })
    .Property("Link", [](const TNodeF* N) { return N->Link; },
              [](TNodeF* N, TNodeF* V) {
                N->Link = V;
                // Asks the target to tell this node when it is freed, which is what lets
                // Notification clear Link even if the two have different owners. A null link has
                // nobody to ask.
                if (V)
                  V->FreeNotification(N);
              })
    .Event("OnClick", &TNodeF::OnClick)
    .Handler("Handler", &TNodeF::Handler);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  // The static initialiser registers the classes once, on the first input, and not again for later
  // ones.
  static const bool Registered = (Register(), true);
  (void)Registered;
  if (Size < 1)
    return 0;
  const QByteArray Input(reinterpret_cast<const char*>(Data) + 1, qsizetype(Size - 1));
  try {
    // The remainder picks the route: a first byte of 6 goes to case 2, and a remainder of 3 to the
    // default.
    switch (Data[0] % 4) {
    case 0: {   // text read into new components, then written back
      std::unique_ptr<TComponent> Root(ReadComponentFromText(QString::fromUtf8(Input), nullptr));
      WriteComponentToText(Root.get());
      break;
    }
    case 1: {   // binary read; with a line map at its end, the compact form's
      // The signature is put in front so that inputs need not discover it before reaching the
      // reader's deeper code.
      const QByteArray Bytes = QByteArray("TPF0") + Input;
      // Has its own try because a failure to extract the stored values must not keep the same
      // bytes from the full read below.
      try {
        StoredComponentValues(Bytes, QStringLiteral("Node1"));
      } catch (const Exception&) {
      }
      std::unique_ptr<TComponent> Root;
      if (Bytes.endsWith("VLN0")) {
        Root.reset(ReadCompactForm(Bytes, nullptr));
      } else {
        TBytesStream S(Bytes);
        Root.reset(ReadComponentFromStream(&S, nullptr));
      }
      WriteComponentToBinary(Root.get());
      break;
    }
    case 2: {   // text to binary to text, and to the compact form
      TBytesStream Text(Input);
      TMemoryStream Binary;
      ObjectTextToBinary(&Text, &Binary);
      // Writing left the position at the end; without the rewind the converter back to text would
      // find nothing to read.
      Binary.SetPosition(0);
      TMemoryStream Back;
      ObjectBinaryToText(&Binary, &Back);
      // Compiled from the original text, not from the binary made above, so this is a second,
      // independent path over the same input.
      std::unique_ptr<TComponent> Compact(ReadCompactForm(CompileFormText(Input), nullptr));
      break;
    }
    default: {   // binary to text
      TBytesStream Binary(QByteArray("TPF0") + Input);
      TMemoryStream Text;
      ObjectBinaryToText(&Binary, &Text, sofText);
      break;
    }
    }
  } catch (const Exception&) {
  }
  return 0;
}
