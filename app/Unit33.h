// Unit33.h: the route dialog: the header of one process route (product,
// route name, source material), saved after a question, and its ordered
// operations, added and changed through the operation dialog.
#pragma once

#include "app/RowAsRead.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBGridEh;
class TDBText;
class TDataSource;
class TADOQuery;

class TForm33 : public TForm {
  VELMORA_CLASS(TForm33)
  using inherited = TForm;
public:
  explicit TForm33(TComponent* AOwner);
  ~TForm33() override;

  // Set by the routes list and by the catalogue's picks; published, so that
  // the catalogue and the operation dialog reach them through the form
  // object. 0 is "none yet" (RouteId: the route is not saved yet).
  Integer ItemId = 0;
  Integer RouteId = 0;
  Integer MaterialId = 0;
  // The header's texts as loaded or last saved.
  String SavedItem;
  String SavedName;
  String SavedMaterial;
  // The header's row as loaded or last saved: a change saves only over it.
  TRowAsRead ReadHeader;

  TGroupBox* GroupBox1 = nullptr;
  TEdit* Edit2 = nullptr;       // product, filled by the pick
  TButton* Button4 = nullptr;   // "...": pick the product
  TEdit* Edit3 = nullptr;       // route name
  TEdit* Edit4 = nullptr;       // source material, filled by the pick
  TButton* Button5 = nullptr;   // "...": pick the material
  TDBText* price = nullptr;     // the route's total
  TButton* Button6 = nullptr;   // "Сохранить"
  TDBGridEh* DBGrid1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить"
  TButton* Button2 = nullptr;   // "Изменить"
  TButton* Button3 = nullptr;   // "Удалить"
  TEdit* Edit1 = nullptr;       // no function; cleared by the openers
  TButton* Button7 = nullptr;   // "Сохранить и выйти"
  TButton* Button8 = nullptr;   // "Отмена"
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TADOQuery* full_price = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void Button6Click(TObject* Sender);
  void Button7Click(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Button5Click(TObject* Sender);

  // What the openers prepare: the total and the operations of a route (0:
  // none yet), the four operation buttons, and closing both queries after.
  void OpenTotal(Integer Route);
  void OpenOperations(Integer Route);
  void EnableOperations(bool Enabled);
  void CloseQueries();

  // Saves the header when it changed, after the question; false when a
  // check refused it (the message has been shown).
  bool SaveHeader();

protected:
  void Loaded() override;

private:
  void ReopenTotal();
};

extern TFormObject<TForm33> Form33;

// The stock-item texts that the pickers put into the catalogue's and the
// chooser's queries.
extern const char* const RouteProductSql;
extern const char* const RouteMaterialSql;
extern const char* const ChooserMaterialSql;

void RegisterUnit33Classes();
