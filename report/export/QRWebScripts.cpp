// QRWebScripts.cpp: the scripts of an HTML web form. The library goes into
// every document's head; each web control adds its functions to the
// filter's script list and its start-up lines to the to-load list.
#include "report/export/QRWebScripts.h"

#include "report/export/QRWebControls.h"
#include "report/export/QRWebFilt.h"

#include "report/engine/QRReport.h"

#include "platform/gui/Dialogs.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/XmlDoc.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

using TWebValues = std::initializer_list<std::pair<const char*, String>>;

// The lines of Text (a leading line break ignored), every "$K$" replaced.
QStringList WebLines(const char* Text, TWebValues Values = {})
{
  // Text is a raw string whose opening and closing line breaks are there for layout, so one is
  // dropped at either end. Without that, a block would start and end with an empty script line.
  String S = QString::fromUtf8(Text);
  if (S.startsWith(QChar('\n')))
    S.remove(0, 1);
  if (S.endsWith(QChar('\n')))
    S.chop(1);
  // Keys are replaced one after another over the whole text, in list order, so two placeholders
  // may stand side by side: with N = Split1 and AXIS = y, "$N$$AXIS$_pos" becomes "Split1y_pos". A
  // value put in early is searched again for the keys that follow it.
  for (const auto& [Key, Value] : Values)
    S.replace(QChar('$') + QString::fromLatin1(Key) + QChar('$'), Value);
  // An end tag inside a script string would end the element for older
  // HTML parsers; "<\/" is the same string to the script.
  S.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
  // The split comes after the replacing, so a value may itself hold several lines and they end up
  // as separate list entries. A placeholder on a line of its own with an empty value leaves a
  // blank line, which does the script no harm.
  return S.split(QChar('\n'));
}

void WebAdd(TStrings* List, const char* Text, TWebValues Values = {})
{
  for (const String& L : WebLines(Text, Values))
    List->Add(L);
}

// The result carries its own double quotes, so a template writes setText($PL$,...) without quotes
// around the placeholder. Plain names such as $N$ go in raw, because they also serve as parts of
// function and variable names.
String Js(const String& S) { return QRWebJSString(S); }

// The line is in this document already (its head or its script list).
bool WebFileHas(TQRGHTMLDocumentFilter& F, const String& Line)
{
  // The comparison is by whole line. A marker passed in here must therefore equal a line of the
  // group or function exactly as WebLines produces it; if a function's parameter list is edited,
  // its marker string has to change with it, or the block is added again.
  return F.finalDoc->IndexOf(Line) >= 0 || F.ScriptList()->IndexOf(Line) >= 0;
}

// Globals shared by the generated handlers. Target_num_pages of 0 means "not counted yet": the
// paging functions then call getDivContents, which collects the pagemarker elements of
// Target_Control. numericStyleVal cuts off a two-letter unit, so "120px" gives 120 and an empty
// style gives 0. qrIdIs accepts a name or the name plus an underscore and digits: "Total_12"
// counts as "Total", "Total_x" does not. qrEsc writes the less-than pattern as a bracket class
// because WebLines would otherwise put a backslash before the slash that closes the regular
// expression.
const char* const WebLibrary = R"JS(
var Target_num_pages=0;
var Target_Control="";
var CurrentPage=1;
var CurrentZoom=1.0;
var CurrentRequestURL="";
var plist=[];
function getDivContents(){
  var t=document.getElementById(Target_Control);
  plist=t?t.getElementsByClassName("pagemarker"):[];
  Target_num_pages=plist.length;
}
function setInputValue(cname,cvalue){var e=document.getElementById(cname);if(e)e.value=cvalue;}
var indexPending=true;
var searchPending=false;
function getInputValue(cname){
  var e=document.getElementById(cname);
  if(!e)return 0;
  if(e.value!==undefined)return e.value;
  return getText(cname);
}
function getContText(contt){
  // Text of a hidden element (a content frame kept out of sight) is not rendered: its nodes' text then.
  var t=(document.body.innerText!==undefined)?contt.innerText:"";
  return t?t:contt.textContent;
}
function setText(cname,ctext){
  var e=document.getElementById(cname);
  if(!e)return;
  if(e.innerText!==undefined)e.innerText=ctext;else e.textContent=ctext;
}
function getText(cname){
  var e=document.getElementById(cname);
  if(!e)return 0;
  return (e.innerText!==undefined)?e.innerText:e.textContent;
}
function showMessage(msgtext){
  var w=window.open("","MsgWindow","left=300,top=200, width=500, height=250");
  if(w&&w.document&&w.document.body)w.document.body.textContent=msgtext;
  else console.info(msgtext);
}
function showHint(atControl,htext){
  var h=document.getElementById("hintbox"),c=document.getElementById(atControl);
  if(!h||!c)return;
  var n=String(htext).length;
  var w=n<30?n*8:240;
  var ht=(Math.floor(n/30)+1)*22;
  var cl=numericStyleVal(c.style.left),ct=numericStyleVal(c.style.top),cw=numericStyleVal(c.style.width);
  h.style.width=w+"px";
  h.style.height=ht+"px";
  h.style.left=((cl-w<10)?cl+cw:cl-w)+"px";
  h.style.top=(ct-ht/2)+"px";
  h.style.visibility="visible";
  setStatus("hintbox",htext);
}
function hideHint(){var h=document.getElementById("hintbox");if(h)h.style.visibility="hidden";}
function numericStyleVal(ststr){var v=parseInt(String(ststr).slice(0,-2),10);return isNaN(v)?0:v;}
function scaleV(oldv,inputName){return Math.round(numericStyleVal(oldv)*Number(getInputValue(inputName))/100)+"px";}
function scaleF(oldv,inputName){return Math.round(numericStyleVal(oldv)*Number(getInputValue(inputName))/100)+"pt";}
function setStatus(cname,ctext){
  var e=document.getElementById(cname);
  if(!e)return;
  if(e.innerText!==undefined)e.innerText=ctext;else e.textContent=ctext;
}
function qrEsc(s){return String(s).replace(/&/g,"&amp;").replace(/[<]/g,"&lt;").replace(/>/g,"&gt;").replace(/"/g,"&quot;");}
function qrIdIs(id,name){
  if(!id||!name)return false;
  if(id==name)return true;
  return id.indexOf(name+"_")==0&&/^[0-9]+$/.test(id.slice(name.length+1));
}
function pageControls(){
  var r=[],c=document.body.children;
  for(var i=0;i<c.length;i++)if(c[i].classList.contains("qrcontrol")&&c[i].id!="hintbox")r.push(c[i]);
  return r;
}
function elemClick(id){}
function elemMouseEnter(id){}
function elemMouseLeave(id){}
)JS";

// initHTTPRequest makes a fresh request in the global xmlhttp, so it has to run before
// xmlhttp.open. The handler keeps its own reference r, but it looks up ReportCont when the reply
// arrives, so the reply lands in whichever element that variable names at that moment.
const char* const WebGetGroup = R"JS(
var xmlhttp=null;
var ReportCont="";
var qresponseText="";
function initHTTPRequest(){
  xmlhttp=window.XMLHttpRequest?new XMLHttpRequest():new ActiveXObject("Microsoft.XMLHTTP");
  var r=xmlhttp;
  r.onreadystatechange=function(){
    if(r.readyState==4&&r.status==200){
      qresponseText=r.responseText;
      var e=document.getElementById(ReportCont);
      if(e)e.innerHTML=qresponseText;
    }
  };
}
function SetRequestContent(reqUrl,contID){xmlhttp.open("GET",reqUrl,true);xmlhttp.send();}
)JS";

// The callback comes from the caller and reads the global xmlhttp, which is why makePost stores
// the request there instead of in a local. This group and the GET group both declare xmlhttp and
// ReportCont; repeating a var is legal, so a page may carry both.
const char* const WebPostGroup = R"JS(
var xmlhttp=null;
var ReportCont="";
function makePost(url,sendstr,callBackfn){
  xmlhttp=window.XMLHttpRequest?new XMLHttpRequest():new ActiveXObject("Microsoft.XMLHTTP");
  xmlhttp.onreadystatechange=callBackfn;
  xmlhttp.open("POST",url,true);
  xmlhttp.setRequestHeader("Content-type","application/x-www-form-urlencoded");
  xmlhttp.send(sendstr);
  setStatus("statuslabel","Posted");
}
)JS";

// indNames and indYs run in document order, while sindNames is the sorted copy that is shown.
// selIndex is a position in the sorted list and has to be mapped back through indNames to find a
// height. getHits picks the last entry starting at or above the click: with entries at 0, 18 and
// 36, a click at 20 gives entry 1, and a click below the last start gives the last entry. The
// closing "Done index" text is no div, so it never becomes an entry.
const char* const WebIndexGroup = R"JS(

var indNames=[];
var sindNames=[];
var indYs=[];
var indexCount=0;
var indexElems=[];
var selIndex=0;
var selIndexobj=0;
function getHits(tnode,yval){
  for(var i=0;i<indexElems.length;i++){
    if(indexElems[i].offsetTop==0)continue;
    if(indexElems[i].offsetTop>yval){selIndex=Math.max(0,i-1);return indexElems[selIndex];}
  }
  selIndex=indexElems.length-1;
  return indexElems[selIndex];
}
function makeIndex(dcont,indcont,contc,scrolltotop){
  var ic=document.getElementById(indcont),dc=document.getElementById(dcont);
  if(!ic||!dc)return;
  ic.innerHTML="";
  indNames=[];sindNames=[];indYs=[];
  var ch=dc.children;
  for(var i=0;i<ch.length;i++){
    if(!qrIdIs(ch[i].id,contc))continue;
    var t=getContText(ch[i]).replace(/\u00a0/g," ").trim();
    indNames.push(t);sindNames.push(t);indYs.push(numericStyleVal(ch[i].style.top));
  }
  indexCount=indNames.length;
  sindNames.sort();
  var h="";
  for(var k=0;k<sindNames.length;k++)h+="<div>&nbsp;"+qrEsc(sindNames[k])+"</div>";
  ic.innerHTML=h;
  indexElems=ic.getElementsByTagName("div");
  if(scrolltotop)dc.scrollTop=0;
  ic.insertAdjacentHTML("beforeend","Done index. "+indexCount+"<br>");
}
)JS";

// The line that loads this export's own highlighter file (made at first use).
String HilitorLine(TQRGHTMLDocumentFilter& F)
{
  // WebEnsureHilitor searches the document for this exact line, so the text has to come out the
  // same on each call within one export. The file name is encoded first as a URL segment and then
  // as an attribute value.
  return QStringLiteral("<script type=\"text/javascript\" src=\"") + XmlAttr(URLEncodeSegment(F.HilitorFile())) +
         QStringLiteral("\"></script>");
}

// A group of the library that a control needs: when the head was written
// without it (the control is not on the first band) it joins the script.
void WebEnsureGroup(TQRGHTMLDocumentFilter& F, const char* Group, const char* Marker)
{
  // Testing for the marker first lets several controls ask for the same group while the document
  // gets it once. It also covers controls that QRWebScriptHead did not count when the head was
  // written.
  if (!WebFileHas(F, QString::fromLatin1(Marker)))
    WebAdd(F.ScriptList(), Group);
}

// The marker is the opening line of a function inside WebGetGroup and has to stay identical to it.
void WebEnsureGet(TQRGHTMLDocumentFilter& F) { WebEnsureGroup(F, WebGetGroup, "function initHTTPRequest(){"); }

void WebEnsurePost(TQRGHTMLDocumentFilter& F)
{
  // As with the GET group, this string repeats a line of WebPostGroup character for character.
  WebEnsureGroup(F, WebPostGroup, "function makePost(url,sendstr,callBackfn){");
}

// The finder's highlighter, in the head and beside the page.
void WebEnsureHilitor(TQRGHTMLDocumentFilter& F)
{
  // The highlighter is loaded by an element of its own, so it cannot go into the script list,
  // whose entries are script code. It has to be placed among the document's lines.
  const String Line = HilitorLine(F);
  if (F.finalDoc->IndexOf(Line) >= 0)
    return;
  // Inserting before the style element keeps the line in the head and outside any open script. In
  // a document without a line that is exactly the style start tag, nothing is inserted.
  const Integer Style = F.finalDoc->IndexOf(QStringLiteral("<style>"));
  if (Style >= 0)
    F.finalDoc->Insert(Style, Line);
}

// A click function the page calls whether or not a script defines one.
void WebClickFallback(TStrings* L, const String& Name)
{
  // A script binds its function declarations before it runs any statement, so this test also finds
  // a click function that stands further down in the same script. An existing function is assigned
  // to itself and kept; otherwise an empty one takes the name.
  L->Add(QStringLiteral("var %1Click=(typeof %1Click===\"function\")?%1Click:function(){};").arg(Name));
}

// Two layers of quoting, inner one first: the address is quoted for CSS, then the whole url(...)
// text becomes a script string. For a.png the script gets "url('a.png')".
String WebBgUrl(const String& Url) { return Js(QStringLiteral("url(") + QRWebCSSURL(Url) + QChar(')')); }

// The page-bounding part shared by the navigation buttons and the selector.
String WebNoPages(const String& Label)
{
  // The fragment counts the pages at first use and leaves the click function if there are still
  // none, so code placed after it may index plist. It contains a return and has to stand at the
  // top level of the function. The last line has no line break because the template supplies it.
  return QStringLiteral("  if(Target_num_pages==0)getDivContents();\n"
                        "  if(Target_num_pages==0){setText(%1,\"No pages loaded\");return;}")
    .arg(Js(Label));
}

TControl* WebOnFirstBand(const TCustomQRReport* R, const String& Name)
{
  // The name has to match exactly. Callers must expect null, as a control named in a property may
  // be absent from the first band; they pass the result through dynamic_cast, which keeps null as
  // null.
  for (TControl* C : QRWebFirstBandControls(R))
    if (C->Name() == Name)
      return C;
  return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------

String QRWebJSString(const String& S)
{
  String R = QStringLiteral("\"");
  for (QChar C : S) {
    switch (C.unicode()) {
    // The backslash needs a case of its own, or a backslash in the text would join with the next
    // character into an escape sequence.
    case '\\': R += QStringLiteral("\\\\"); break;
    case '"': R += QStringLiteral("\\\""); break;
    case '\n': R += QStringLiteral("\\n"); break;
    case '\r': R += QStringLiteral("\\r"); break;
    case '\t': R += QStringLiteral("\\t"); break;
    // "</script>" or "<!--" inside a literal would end or bend the element.
    case '<': R += QStringLiteral("\\u003C"); break;
    case '>': R += QStringLiteral("\\u003E"); break;
    case '&': R += QStringLiteral("\\u0026"); break;
    // The line separator and the next case's paragraph separator count as line ends in older
    // script engines, where they would break off a string literal in the middle.
    case 0x2028: R += QStringLiteral("\\u2028"); break;
    case 0x2029: R += QStringLiteral("\\u2029"); break;
    default:
      if (C.unicode() < 0x20)
        R += QStringLiteral("\\u%1").arg(C.unicode(), 4, 16, QChar('0'));
      else
        R += C;
    }
  }
  return R + QChar('"');
}

String QRWebCSSURL(const String& Url)
{
  // Quote and backslash get a backslash in front, so neither can end the quoted address early or
  // start a CSS escape.
  String R = QStringLiteral("'");
  for (QChar C : Url) {
    if (C == QChar('\'') || C == QChar('\\'))
      R += QChar('\\');
    // Control characters are dropped, since a raw line break would end the CSS string.
    if (C.unicode() >= 0x20)
      R += C;
  }
  return R + QChar('\'');
}

void QRWebScriptHead(TQRGHTMLDocumentFilter& F, QStringList& /*Style*/, QStringList& Script)
{
  // This pass decides which optional groups go into the head. It sees the first band's controls;
  // writers of controls found elsewhere add a missing group through WebEnsureGroup. The flags are
  // switched on here and not off, so a value set before the call survives.
  for (TControl* C : QRWebFirstBandControls(F.ParentReport())) {
    const String N = C->ClassName();
    // The class name is compared as well as the type, because a class derived from the button
    // passes the cast too. A menu option is such a class and is not counted here; its GET or POST
    // group is added when its own script is written.
    if (auto* B = dynamic_cast<TQRWebButton*>(C); B && N == QStringLiteral("TQRWebButton")) {
      F.PostCode = F.PostCode || B->ButtonAction() == TQRButtonAction::post;
      F.GetCode = F.GetCode || B->ButtonAction() == TQRButtonAction::get;
      F.zoomCode = F.zoomCode || B->ButtonAction() == TQRButtonAction::zoom;
    } else if (auto* Fr = dynamic_cast<TQRReportFrame*>(C); Fr && Fr->AutoLoad()) {
      F.GetCode = true;
    } else if (N == QStringLiteral("TQRWebFinder")) {
      F.SearchCode = true;
    } else if (N == QStringLiteral("TQRWebIndex")) {
      F.IndexCode = true;
    }
  }
  // AddLine puts the loading line straight into the document, whereas the groups below go into
  // Script. The element must stay out of Script, whose lines are script text.
  if (F.SearchCode) {
    F.AddLine(HilitorLine(F));
  }
  // The base library goes in unconditionally and first; the optional groups use its helpers, for
  // example setStatus in makePost and qrIdIs in makeIndex.
  Script << WebLines(WebLibrary);
  if (F.GetCode)
    Script << WebLines(WebGetGroup);
  if (F.PostCode)
    Script << WebLines(WebPostGroup);
  if (F.IndexCode)
    Script << WebLines(WebIndexGroup);
}

const char* QRWebHilitorScript()
{
  // The hits array is the caller's own, and apply appends to it, so a caller has to empty it
  // before a new search. apply first unwraps the old marks, and normalize joins the split text
  // nodes again so that a later search can match across them. Text nodes are collected before any
  // is replaced, as changing the tree would disturb the walker. A match must lie within one text
  // node. In "cab ab", searching for "ab" marks two places in open mode and one in whole-word
  // mode.
  return R"JS(// qrhilitor.js: marks every occurrence of a text inside one element.
function Hilitor(id,tag,hits){
  this.target=document.getElementById(id)||document.body;
  this.tag=tag||"EM";
  this.hits=hits||[];
  this.whole=false;
}
// "open": anywhere in a word; "def": whole words only.
Hilitor.prototype.setMatchType=function(kind){this.whole=(kind=="def");};
Hilitor.prototype.remove=function(){
  var old=this.target.querySelectorAll(this.tag+".qrhit");
  for(var i=0;i<old.length;i++){
    var p=old[i].parentNode;
    p.replaceChild(document.createTextNode(old[i].textContent),old[i]);
    p.normalize();
  }
};
Hilitor.prototype.apply=function(text){
  this.remove();
  if(!text)return;
  // A blank of the text matches any blank of the page (the export's are no-break).
  var esc=String(text).replace(/[.*+?^${}()|[\]\\]/g,"\\$&").replace(/ /g,"\\s");
  var word="[\\p{L}\\p{N}_]";
  var re=new RegExp(this.whole?"(?<!"+word+")"+esc+"(?!"+word+")":esc,"giu");
  var walker=document.createTreeWalker(this.target,NodeFilter.SHOW_TEXT,null);
  var nodes=[];
  while(walker.nextNode()){
    var pn=walker.currentNode.parentNode.nodeName;
    if(pn!="SCRIPT"&&pn!="STYLE")nodes.push(walker.currentNode);
  }
  for(var n=0;n<nodes.length;n++){
    var node=nodes[n],s=node.nodeValue,m,last=0,parts=[];
    re.lastIndex=0;
    while((m=re.exec(s))!==null){
      if(m[0].length==0){re.lastIndex++;continue;}
      parts.push([m.index,m[0].length]);
    }
    if(parts.length==0)continue;
    var frag=document.createDocumentFragment();
    for(var k=0;k<parts.length;k++){
      frag.appendChild(document.createTextNode(s.slice(last,parts[k][0])));
      var em=document.createElement(this.tag);
      em.className="qrhit";
      em.style.backgroundColor="#FFFF66";
      em.textContent=s.substr(parts[k][0],parts[k][1]);
      frag.appendChild(em);
      this.hits.push(em);
      last=parts[k][0]+parts[k][1];
    }
    frag.appendChild(document.createTextNode(s.slice(last)));
    node.parentNode.replaceChild(frag,node);
  }
};
)JS";
}

// ---------------------------------------------------------------------------
// Buttons

void WriteButtonScript(TQRGHTMLDocumentFilter& F, TQRWebButton* B)
{
  // Adds the button's colours, its hover functions and a click function chosen by its action. The
  // component name is used raw both as an element id and as the stem of the script names, so it
  // has to be a valid identifier.
  TStrings* L = F.ScriptList();
  const String N = B->Name();
  const bool Html = B->UseHTMLButton();
  // This pair of variables is read by the hover functions below, and the tab script resets
  // unselected tabs through the name plus BC.
  L->Add(QStringLiteral("var %1BC=%2;").arg(N, Js(QRColorToHTML(B->Color()))));
  L->Add(QStringLiteral("var %1FC=%2;").arg(N, Js(QRColorToHTML(B->FlashColor()))));
  // Gives the one line that changes the button's look: nothing for a real HTML button, the image
  // if there is an address, else the colour variable. For a button Btn1 without an image, entering
  // sets the background to Btn1FC and leaving sets it back to Btn1BC.
  auto Look = [&](const String& Url, const char* Colour) {
    if (Html)
      return String();
    if (!Url.isEmpty())
      return QStringLiteral("  document.getElementById(\"%1\").style.background=%2;\n").arg(N, WebBgUrl(Url));
    return QStringLiteral("  document.getElementById(\"%1\").style.backgroundColor=%1%2;\n")
      .arg(N, QString::fromLatin1(Colour));
  };
  // Both hover functions are written even when Look gives nothing, because a tab reset assigns
  // them to the element by name.
  String Enter = QStringLiteral("function %1MouseEnter(){\n").arg(N) + Look(B->URLOverImage(), "FC");
  String Leave = QStringLiteral("function %1MouseLeave(){\n").arg(N) + Look(B->URLUpImage(), "BC");
  if (!B->WebStatusLabel().isEmpty()) {
    Enter += QStringLiteral("  setStatus(%1,%2);\n").arg(Js(B->WebStatusLabel()), Js(B->WebStatusMessage()));
    Leave += QStringLiteral("  setStatus(%1,\"\");\n").arg(Js(B->WebStatusLabel()));
  }
  if (!B->Hint().trimmed().isEmpty())
    Enter += QStringLiteral("  showHint(\"%1\",%2);\n").arg(N, Js(B->Hint()));
  // Needs no check for a hint: hideHint does nothing when the page has no hint box.
  Leave += QStringLiteral("  hideHint();\n");
  // Closing braces are added here, after the optional status and hint lines, and the text is split
  // so that the script list holds single lines.
  for (const String& S : {Enter + QChar('}'), Leave + QChar('}')})
    for (const String& Line : S.split(QChar('\n')))
      L->Add(Line);

  const TQRButtonAction A = B->ButtonAction();
  // Stays empty unless the button is a menu option with a named parent; then a finished click
  // folds the menu. The excluded actions have no $CLOSE$ in what they write. The typeof test in
  // the line keeps a click from failing when no such menu was written.
  String Close;
  if (auto* O = dynamic_cast<TQRWebMenuOption*>(B); O && !O->ParentMenu().isEmpty() &&
      A != TQRButtonAction::inWindow && A != TQRButtonAction::scripted && A != TQRButtonAction::null)
    Close = QStringLiteral("  if(typeof %1CloseParent===\"function\")%1CloseParent();").arg(O->ParentMenu());
  const String Label = B->WebPageLabel();
  const String DC = B->DisplayControl();
  // A branch that lacks a needed property shows a message and breaks out without a click function.
  // Control still reaches WebClickFallback at the end, so the page's call to the click function
  // finds something to run.
  switch (A) {
  case TQRButtonAction::get:
    if (B->RequestURL().trimmed().isEmpty()) {
      ShowMessage(N + QStringLiteral(" has no RequestURL. No code generated."));
      break;
    }
    if (DC.trimmed().isEmpty()) {
      ShowMessage(N + QStringLiteral(" has no DisplayControl. No code generated."));
      break;
    }
    WebEnsureGet(F);
    // ReportCont is set and initHTTPRequest called before open, which both rely on. Setting
    // Target_num_pages to 0 makes the next paging click count the pages of the newly loaded
    // content instead of using the old list.
    WebAdd(L, R"JS(
function $N$Click(){
  Target_Control=$DC$;CurrentPage=1;Target_num_pages=0;CurrentZoom=1.0;CurrentRequestURL=$URL$;
  setText($PL$,"Page 1");
  ReportCont=$DC$;
  initHTTPRequest();
  xmlhttp.open("GET",$URL$,true);
  xmlhttp.send();
$CLOSE$
})JS",
           {{"N", N}, {"DC", Js(DC)}, {"URL", Js(B->RequestURL())}, {"PL", Js(Label)}, {"CLOSE", Close}});
    break;
  case TQRButtonAction::post: {
    // Holds the names of the page elements to send; they also serve as the field names in the
    // request body.
    const QStringList Inputs = QRWebSplitNames(B->WebInputName());
    if (B->RequestURL().trimmed().isEmpty()) {
      ShowMessage(N + QStringLiteral(" has no RequestURL. No code generated."));
      break;
    }
    if (Inputs.isEmpty()) {
      ShowMessage(N + QStringLiteral(" has no inputs. No code generated."));
      break;
    }
    WebEnsurePost(F);
    String Pairs;
    for (int I = 0; I < Inputs.size(); ++I)
      Pairs += QStringLiteral("  var v%1=getInputValue(%2);sendstr+=encodeURIComponent(%2)+\"=\"+"
                              "encodeURIComponent(v%1)+\"&\";\n").arg(ArgText(I), ArgText(Js(Inputs[I])));
    // Removes the last line break, as the template already has one after $PAIRS$.
    Pairs.chop(1);
    // Inputs a and b holding 1 and 2 build "a=1&b=2&", and the slice takes off the last ampersand.
    // The callback is a named function of this button, so several posting buttons can share
    // makePost while it puts the reply into the element ReportCont names.
    WebAdd(L, R"JS(
function $N$PostCallback(){
  if(xmlhttp.readyState==4&&xmlhttp.status==200){var e=document.getElementById(ReportCont);if(e)e.innerHTML=xmlhttp.responseText;}
}
function $N$Click(){
  var sendstr="";
$PAIRS$
  sendstr=sendstr.slice(0,-1);
  ReportCont=$DC$;
  var rc=document.getElementById(ReportCont);if(rc)rc.scrollTop=0;
  setText("pagelabel","Page 1");
  Target_Control=$DC$;CurrentPage=1;Target_num_pages=0;CurrentRequestURL="";
  makePost($URL$,sendstr,$N$PostCallback);
$CLOSE$
})JS",
           {{"N", N}, {"PAIRS", Pairs}, {"DC", Js(DC)}, {"URL", Js(B->RequestURL())}, {"CLOSE", Close}});
    break;
  }
  case TQRButtonAction::first:
  case TQRButtonAction::prev:
  case TQRButtonAction::next:
  case TQRButtonAction::last: {
    // Text holds a script expression, not a finished string: it is put unquoted into setText so
    // that the page number is read at the click, after the move.
    String Move, Text = QStringLiteral("\"Page \"+CurrentPage");
    if (A == TQRButtonAction::first) {
      Move = QStringLiteral("CurrentPage=1;");
      Text = QStringLiteral("\"Page 1\"");
    } else if (A == TQRButtonAction::last) {
      Move = QStringLiteral("CurrentPage=Target_num_pages;");
      Text = QStringLiteral("\"Page \"+CurrentPage+\" (last)\"");
    } else if (A == TQRButtonAction::prev) {
      // Going back stops at page 1, so plist is never asked for an entry below 0.
      Move = QStringLiteral("CurrentPage=Math.max(1,CurrentPage-1);");
    } else {
      // On the last page the function returns before scrolling: with 5 pages and CurrentPage 5, 6
      // is greater than 5. In that case the label stays as it is and a menu is not folded either.
      Move = QStringLiteral("if(CurrentPage+1>Target_num_pages)return;CurrentPage++;");
    }
    // The page check has to come before the move, because the move to the last page reads
    // Target_num_pages and the scroll reads plist. Pages count from 1 and plist from 0, hence the
    // minus 1.
    WebAdd(L, R"JS(
function $N$Click(){
$NOPAGES$
  $MOVE$
  plist[CurrentPage-1].scrollIntoView();
  setText($PL$,$TEXT$);
$CLOSE$
})JS",
           {{"N", N}, {"NOPAGES", WebNoPages(Label)}, {"MOVE", Move}, {"PL", Js(Label)}, {"TEXT", Text},
            {"CLOSE", Close}});
    break;
  }
  case TQRButtonAction::zoom:
    // Styles already hold the previous zoom, so they are scaled by the ratio of new to current.
    // From 100 to 150 percent the factor is 1.5 and a left of 100 becomes 150; from there to 75
    // percent it is 0.5 and gives 75. CurrentZoom must be updated after the loop, or the next
    // ratio is wrong. The test !(Old>0) also stops on text that is no number. Font sizes are
    // written back in points, so they have to be in points beforehand.
    WebAdd(L, R"JS(
function $N$Click(){
  var Old=Number(getInputValue($IN$))/100;
  if(!(Old>0))return;
  var Scale=Old/CurrentZoom;
  setInputValue("zoomInput",Math.round(Scale*100));
  var d=document.getElementById($DC$);
  if(d){
    var c=d.children;
    for(var i=0;i<c.length;i++){
      if(c[i].tagName!="DIV"&&c[i].tagName!="A"&&c[i].tagName!="P")continue;
      var s=c[i].style;
      s.left=Math.round(numericStyleVal(s.left)*Scale)+"px";
      s.top=Math.round(numericStyleVal(s.top)*Scale)+"px";
      if(s.height)s.height=Math.round(numericStyleVal(s.height)*Scale)+"px";
      if(s.width)s.width=Math.round(numericStyleVal(s.width)*Scale)+"px";
      if(s.fontSize)s.fontSize=Math.round(numericStyleVal(s.fontSize)*Scale)+"pt";
    }
  }
  CurrentZoom=Old;
  setInputValue("zoomInput",Math.round(Old*100));
$CLOSE$
})JS",
           {{"N", N}, {"IN", Js(QRWebSplitNames(B->WebInputName()).value(0))}, {"DC", Js(DC)}, {"CLOSE", Close}});
    break;
  case TQRButtonAction::inWindow:
    // The window has a fixed name, so a second click reuses an open report window rather than
    // adding another.
    WebAdd(L, R"JS(
function $N$Click(){
  window.open($URL$,"ReportWindow","left=$X$,scrollbars=yes, top=$Y$, width=$W$, height=$H$");
})JS",
           {{"N", N},
            {"URL", Js(B->RequestURL())},
            {"X", QString::number(B->ReportWindowLeft())},
            {"Y", QString::number(B->ReportWindowTop())},
            {"W", QString::number(B->ReportWindowWidth())},
            {"H", QString::number(B->ReportWindowHeight())}});
    break;
  case TQRButtonAction::testEcho:
    // The name is escaped for HTML first and as a script string second, since insertAdjacentHTML
    // parses what the string holds.
    WebAdd(L, R"JS(
function $N$Click(){
  var e=document.getElementById($DC$);
  if(e)e.insertAdjacentHTML("beforeend",$TEXT$);
$CLOSE$
})JS",
           {{"N", N}, {"DC", Js(DC)}, {"TEXT", Js(QRHTMLText(N) + QStringLiteral(" was clicked<br>"))}, {"CLOSE", Close}});
    break;
  case TQRButtonAction::scripted:
    // These lines go in as they are, past WebLines: no placeholder is replaced in them. They are
    // expected to define the name plus Click themselves; if they do not, the fallback below
    // supplies an empty one.
    for (Integer I = 0; I < B->ClickScript()->Count(); ++I)
      L->Add(B->ClickScript()->Strings(I));
    break;
  case TQRButtonAction::null: break;
  }
  // A button whose click another control defines (a page selector's, a
  // finder's), or none at all, still answers a click without an error.
  WebClickFallback(L, N);
}

// ---------------------------------------------------------------------------
// Page selector, extractor, index, finder, frames

void WritePageSelectScript(TQRGHTMLDocumentFilter& F, TQRWebPageSelect* P)
{
  // Without both a button and an input there is nothing to connect, and the selector is left out
  // with no message.
  if (P->PageButton().trimmed().isEmpty() || P->PageInput().trimmed().isEmpty())
    return;
  // The function carries the name of the selector's button, not of the selector, so the button's
  // own fallback finds it. Input is forced into range and shown corrected: with 5 pages, 12
  // becomes 5, while 0 or text that is no number becomes 1.
  WebAdd(F.ScriptList(), R"JS(
function $B$Click(){
$NOPAGES$
  var v=parseInt(getInputValue($IN$),10);
  if(isNaN(v)||v<1){v=1;setInputValue($IN$,"1");}
  else if(v>Target_num_pages){v=Target_num_pages;setInputValue($IN$,String(v));}
  CurrentPage=v;
  plist[CurrentPage-1].scrollIntoView();
  setText($PL$,"Page "+CurrentPage);
})JS",
         {{"B", P->PageButton()}, {"NOPAGES", WebNoPages(P->WebPageLabel())}, {"IN", Js(P->PageInput())},
          {"PL", Js(P->WebPageLabel())}});
}

void WriteExtractorScript(TQRGHTMLDocumentFilter& F, TQRWebPageExtractor* E)
{
  // The three names are needed by extractPage: where the whole report is, where the single page
  // goes and which input gives the page number.
  if (E->ContentFrame().trimmed().isEmpty() || E->DisplayFrame().trimmed().isEmpty() ||
      E->PageInput().trimmed().isEmpty()) {
    ShowMessage(E->Name() + QStringLiteral(" has frames or input not specified. No code written."));
    return;
  }
  // extractPage takes its elements as parameters, so one copy serves several extractors. A page
  // reaches from its marker's top to the next marker's, or to infinity for the last. With markers
  // at 0, 1000 and 2000, page 2 copies the blocks whose top is from 1000 up to but not including
  // 2000, and a block at 1250 is placed at 250. The copies are clones, so the source stays
  // complete for the next call.
  if (!WebFileHas(F, QStringLiteral("function extractPage(plabel,pinput,srcframe,targframe){")))
    WebAdd(F.ScriptList(), R"JS(
function extractPage(plabel,pinput,srcframe,targframe){
  if(Target_num_pages==0){Target_Control=srcframe;getDivContents();}
  if(Target_num_pages==0){setText(plabel,"No pages loaded");return false;}
  var v=parseInt(getInputValue(pinput),10);
  if(isNaN(v)||v<1){v=1;setInputValue(pinput,"1");}
  else if(v>Target_num_pages){v=Target_num_pages;setInputValue(pinput,String(v));}
  CurrentPage=v;
  var PageTop=numericStyleVal(plist[CurrentPage-1].style.top);
  var PageBottom=CurrentPage<Target_num_pages?numericStyleVal(plist[CurrentPage].style.top):Infinity;
  var s=document.getElementById(srcframe),t=document.getElementById(targframe);
  if(!s||!t)return false;
  t.innerHTML="";
  var ds=s.getElementsByTagName("div");
  for(var i=0;i<ds.length;i++){
    var top=numericStyleVal(ds[i].style.top);
    if(top<PageTop||top>=PageBottom)continue;
    var c=ds[i].cloneNode(true);
    c.style.top=(top-PageTop)+"px";
    t.appendChild(c);
  }
  setText(plabel,"Page "+CurrentPage);
  return true;
})JS");
  if (!E->SelectButton().isEmpty())
    WebAdd(F.ScriptList(), "function $B$Click(){extractPage($PL$,$IN$,$SF$,$TF$);}",
           {{"B", E->SelectButton()},
            {"PL", Js(E->PageLabel())},
            {"IN", Js(E->PageInput())},
            {"SF", Js(E->ContentFrame())},
            {"TF", Js(E->DisplayFrame())}});
  // The full content serves merely as the source of the copies, so it is hidden at load.
  // Visibility is used, which leaves its elements and their style positions in place to be read.
  F.ToLoadList()->Add(QStringLiteral("   document.getElementById(%1).style.visibility=\"hidden\";").arg(Js(E->ContentFrame())));
}

void WriteIndexScript(TQRGHTMLDocumentFilter& F, TQRWebIndex* I)
{
  if (I->IndexFrame().trimmed().isEmpty() || I->ContentFrame().trimmed().isEmpty() ||
      I->IndexControl().trimmed().isEmpty()) {
    ShowMessage(I->Name() + QStringLiteral(" is missing frame or button mames. No code generated."));
    return;
  }
  // Set here too, since an index outside the first band was not seen when the head was made.
  F.IndexCode = true;
  WebEnsureGroup(F, WebIndexGroup, "function makeIndex(dcont,indcont,contc,scrolltotop){");
  TStrings* L = F.ScriptList();
  if (!I->IndexButton().isEmpty())
    WebAdd(L, "function $B$Click(){makeIndex($CF$,$IF$,$IC$,false);}",
           {{"B", I->IndexButton()}, {"CF", Js(I->ContentFrame())}, {"IF", Js(I->IndexFrame())},
            {"IC", Js(I->IndexControl())}});
  // The frame's name doubles as the stem of its click function, so it has to be usable as an
  // identifier as well as an id.
  const String Listener = QStringLiteral("   document.getElementById(%1).addEventListener(\"click\", %2Click);")
                            .arg(Js(I->IndexFrame()), I->IndexFrame());
  // The start-up line acts as the record that this frame has its handler. A second index control
  // sharing the frame adds neither a second listener nor a second function.
  if (F.ToLoadList()->IndexOf(Listener) < 0) {
    F.ToLoadList()->Add(Listener);
    // The click position is converted from window to list coordinates: at 300 in the window, with
    // the frame's top at 200 and 50 scrolled away, y is 150. The entry found in sorted order is
    // looked up by its text in indNames, so of two equal texts the first in the document is shown.
    // The content is scrolled to 25 pixels above the item. An empty index gives no hit and the
    // function returns.
    WebAdd(L, R"JS(
function $IFN$Click(e){
  e=e||window.event;
  var f=document.getElementById($IF$);
  var y=e.clientY-f.getBoundingClientRect().top+f.scrollTop;
  var hit=getHits(f,y);
  if(!hit)return;
  var k=indNames.indexOf(sindNames[selIndex]);
  var dc=document.getElementById($CF$);
  if(dc&&k>=0)dc.scrollTop=indYs[k]-25;
  if(selIndexobj)selIndexobj.style.backgroundColor="transparent";
  hit.style.backgroundColor="#F0C0C0";
  selIndexobj=hit;
})JS",
           {{"IFN", I->IndexFrame()}, {"IF", Js(I->IndexFrame())}, {"CF", Js(I->ContentFrame())}});
  }
  L->Add(QStringLiteral("   "));
}

void WriteFinderScript(TQRGHTMLDocumentFilter& F, TQRWebFinder* Fi)
{
  F.SearchCode = true;
  // The search function creates a Hilitor, so its file has to be loaded by the head even when the
  // finder was not counted there.
  WebEnsureHilitor(F);
  const String Label = Js(Fi->SearchLabel());
  // The whole-word box is read in the way its kind stores its state: an HTML check box by its
  // checked property, the other kinds by the data-checked attribute that WriteCheckBoxScript's
  // click function switches. With no box named the line is empty and the search stays open.
  String Word;
  if (!Fi->SearchWordCheck().isEmpty()) {
    const String W = Js(Fi->SearchWordCheck());
    Word = Fi->CheckBoxStyle() == cbHtml
             ? QStringLiteral("  var wc=document.getElementById(%1);if(wc&&wc.checked)hl.setMatchType(\"def\");").arg(W)
             : QStringLiteral("  var wc=document.getElementById(%1);"
                              "if(wc&&wc.getAttribute(\"data-checked\")==\"checked\")hl.setMatchType(\"def\");")
                 .arg(W);
  }
  const bool HasNext = !Fi->NextButton().isEmpty();
  // searchHits is emptied through its length and not replaced, because the Hilitor made at the top
  // of the function already holds a reference to that array. The next hit wraps round: after the
  // third of three, (2+1)%3 is 0. getInputValue gives 0 for a missing input, which is why "0" is
  // handled like an empty text. Hits are numbered from 1 in the label and from 0 in the array.
  WebAdd(F.ScriptList(), R"JS(
var searchHits=[];
var currentHit=0;
var currSearchText="";
function resetSearch(){searchHits.length=0;currentHit=0;currSearchText="";setText($SL$,"");}
function gotoNextHit(){
  if(searchHits.length==0)return;
  currentHit=(currentHit+1)%searchHits.length;
  searchHits[currentHit].scrollIntoView();
  setText($SL$,"hit "+(currentHit+1)+" of "+searchHits.length);
}
function $SB$Click(){
  var hl=new Hilitor($TF$,"EM",searchHits);
  hl.setMatchType("open");
$WORD$
  var t=String(getInputValue($SI$));
  if(t==""||t=="0"){setText($SL$,$MSG$);return;}
$SAME$
  currSearchText=t;
  searchHits.length=0;currentHit=0;
  hl.apply(t);
  setText($SL$," found "+searchHits.length);
  if(searchHits.length>0)searchHits[0].scrollIntoView();
}
function $NB$MouseEnter(){setText($SL$,"Move to search text");}
function $NB$MouseLeave(){setText($SL$,"");})JS",
         {{"SL", Label},
          {"SB", Fi->SearchButton()},
          {"TF", Js(Fi->TargetFrame())},
          {"WORD", Word},
          {"SI", Js(Fi->SearchInput())},
          {"MSG", Js(Fi->NoTextErrorMsg())},
          {"SAME", HasNext ? String() : QStringLiteral("  if(t==currSearchText){gotoNextHit();return;}")},
          {"NB", Fi->NextButton()}});
  // Without a Next button the search button takes over its part through $SAME$: a second click
  // with the same text moves on to the following hit.
  if (HasNext)
    F.ScriptList()->Add(QStringLiteral("function %1Click(){gotoNextHit();}").arg(Fi->NextButton()));
}

void WriteFrameLoadScript(TQRGHTMLDocumentFilter& F, TQRReportFrame* Fr)
{
  // The request is a local variable, unlike the buttons' shared xmlhttp, so several frames can
  // load at the same time without replacing one another's request.
  WebAdd(F.ScriptList(), R"JS(
function $N$LoadContent(){
  CurrentPage=1;
  var r=window.XMLHttpRequest?new XMLHttpRequest():new ActiveXObject("Microsoft.XMLHTTP");
  r.onreadystatechange=function(){
    if(r.readyState==4&&r.status==200){var e=document.getElementById("$N$");if(e)e.innerHTML=r.responseText;}
  };
  r.open("GET",$URL$,true);
  r.send();
})JS",
         {{"N", Fr->Name()}, {"URL", Js(Fr->RequestURL())}});
}

void WriteCanvasScript(TQRGHTMLDocumentFilter& F, TQRWebCanvas* C)
{
  const String N = C->Name();
  TStrings* L = F.ScriptList();
  // With no drawing code the control gets a short default drawing; otherwise its own lines are
  // added unchanged and are expected to define functions named after the control.
  if (C->RenderCode()->Count() == 0) {
    // The default drawing is the page's own: the control keeps its code.
    WebAdd(L, R"JS(
function $N$Draw(){
 var me=document.getElementById("$N$");
 if(me){var ctx=me.getContext("2d");ctx.fillStyle="#C00000";ctx.fillText("This control needs code", 15,15);}
})JS",
           {{"N", N}});
  } else {
    for (Integer I = 0; I < C->RenderCode()->Count(); ++I)
      L->Add(C->RenderCode()->Strings(I));
  }
  // Whatever the drawing code leaves undefined gets an empty function. For a canvas C1 the names
  // are C1Click, C1Mouseenter, C1Mouseleave and C1Draw; note the small letter after Mouse, unlike
  // the buttons' functions.
  for (const char* Suffix : {"Click", "Mouseenter", "Mouseleave", "Draw"})
    L->Add(QStringLiteral("var %1%2=(typeof %1%2===\"function\")?%1%2:function(){};").arg(N, QString::fromLatin1(Suffix)));
}

// ---------------------------------------------------------------------------
// Drop lists, drop-downs, check boxes, the clock

void WriteDropListScript(TQRGHTMLDocumentFilter& F, TQRWebDropList* D)
{
  // Items are separate elements whose ids are the list's name, an i and a number from 0, so a list
  // D1 with three items uses D1i0 to D1i2. The number of items is fixed at export time. Clicking
  // the list shows the items; picking one copies its text into the list element and hides them
  // again. The cross table calls the item click function at load, so its name is shared with that
  // script.
  WebAdd(F.ScriptList(), R"JS(
function $N$Click(){$N$Reset("visible");}
var seltxt="";
function $N$ItemClick(inum){
  setText("$N$",getContText(document.getElementById("$N$i"+inum)));
  $N$Reset("hidden");
}
function $N$Reset(vval){
  if(vval!="hidden"&&vval!="visible")vval="hidden";
  for(var k=0;k<$COUNT$;k++){var e=document.getElementById("$N$i"+k);if(e)e.style.visibility=vval;}
}
function $N$mousemove(event){event=event||window.event;event.stopPropagation();}
function $N$ItemMouseEnter(n){document.getElementById("$N$i"+n).style.backgroundColor=$FLASH$;}
function $N$ItemMouseLeave(n){document.getElementById("$N$i"+n).style.backgroundColor=$BG$;}
function $N$MouseEnter(){document.getElementById("$N$").style.backgroundColor=$LFLASH$;}
function $N$MouseLeave(){document.getElementById("$N$").style.backgroundColor=$BG$;})JS",
         {{"N", D->Name()},
          {"COUNT", QString::number(D->Items()->Count())},
          {"FLASH", Js(QRColorToHTML(D->ContentFlashColor()))},
          {"LFLASH", Js(QRColorToHTML(D->FlashColorValue()))},
          {"BG", Js(D->Transparent() ? QStringLiteral("transparent") : QRColorToHTML(D->Color()))}});
}

void WriteDropDownScript(TQRGHTMLDocumentFilter& F, TQRDropDown* D)
{
  // For content from a file, the address is assigned when the list is opened and not when the page
  // loads.
  const bool FromFile = D->DropDownLoadMethod() == lm_fromFile;
  // An empty property gives no statement at all, so the element keeps the text it has instead of
  // being blanked.
  auto SetHtml = [&](const String& Html) {
    return Html.isEmpty() ? String() : QStringLiteral("me.innerHTML=%1;").arg(Js(Html));
  };
  // Opening pushes the controls below the drop-down down by its height, and closing pulls them
  // back: with a DropHeight of 120 a control at 300 goes to 420 and returns to 300. The limit is
  // the lower edge of the head element, which does not move, so the same controls qualify both
  // times. The content element is skipped because it belongs to the drop-down itself.
  WebAdd(F.ScriptList(), R"JS(
function $N$Click(){
  var c=document.getElementById("$N$Cont"),me=document.getElementById("$N$"),sign;
  if(c.style.visibility=="hidden"){c.style.visibility="visible";sign=1;$OPEN$$SRC$}
  else{c.style.visibility="hidden";sign=-1;$CLOSED$}
  var bottom=numericStyleVal(me.style.top)+numericStyleVal(me.style.height);
  var cs=pageControls();
  for(var i=0;i<cs.length;i++){
    if(cs[i]===me||cs[i]===c)continue;
    var t=numericStyleVal(cs[i].style.top);
    if(t>=bottom)cs[i].style.top=(t+sign*$DH$)+"px";
  }
})JS",
         {{"N", D->Name()},
          {"OPEN", SetHtml(D->HTMLOpen())},
          {"CLOSED", SetHtml(D->HTMLClosed())},
          {"SRC", FromFile ? QStringLiteral("c.src=%1;").arg(Js(D->URLDropdownContent())) : String()},
          {"DH", QString::number(D->DropHeight())}});
  if (FromFile && !D->HTMLClosed().isEmpty())
    F.ToLoadList()->Add(QStringLiteral("   document.getElementById(\"%1\").innerHTML=%2;").arg(D->Name(), Js(D->HTMLClosed())));
}

void WriteCheckBoxScript(TQRGHTMLDocumentFilter& F, TQRWebCheckBox* C)
{
  // The image kind changes a background picture; for the others the element's text is replaced,
  // which covers boxes drawn with characters.
  const bool Image = C->CheckBoxStyle() == cbImage;
  auto Look = [&](const String& Text, const String& Url) {
    return Image ? QStringLiteral("e.style.backgroundImage=%1;").arg(WebBgUrl(Url))
                 : QStringLiteral("e.innerHTML=%1;").arg(Js(QRHTMLText(Text)));
  };
  // The data-checked attribute is the state, and the look merely follows it. An element without
  // the attribute counts as unchecked, so the first click checks it.
  WebAdd(F.ScriptList(), R"JS(
function $N$Click(){
  var e=document.getElementById("$N$");
  if(e.getAttribute("data-checked")=="checked"){$OFF$e.setAttribute("data-checked","unchecked");}
  else{$ON$e.setAttribute("data-checked","checked");}
})JS",
         {{"N", C->Name()},
          {"OFF", Look(C->Text(), C->URLUnCheckedImage())},
          {"ON", Look(C->CheckedText(), C->URLCheckedImage())}});
}

void WriteClockScript(TQRGHTMLDocumentFilter& F, TQRWebData* D)
{
  // Holds a script expression over the Date d, evaluated in the browser, so the page shows the
  // reader's local time and not the time of the export.
  String Text;
  switch (D->DataType()) {
  // Script months count from 0, so 1 is added for a number: March is 2 and prints as 3. The month
  // name cases use the raw value as an index into an array that also starts at 0.
  case wShortDate: Text = QStringLiteral("d.getDate()+\"/\"+(d.getMonth()+1)+\"/\"+d.getFullYear()"); break;
  case wLongDate:
    Text = QStringLiteral("daynames[d.getDay()]+\" \"+d.getDate()+\" \"+monthnames[d.getMonth()]+\" \"+d.getFullYear()");
    break;
  case wFullDateTime:
    Text = QStringLiteral("daynames[d.getDay()]+\" \"+d.getDate()+\" \"+monthnames[d.getMonth()]+\" \"+d.getFullYear()"
                          "+\" \"+d.getHours()+\":\"+d.getMinutes()");
    break;
  case wTimehhmm: Text = QStringLiteral("d.getHours()+\":\"+d.getMinutes()"); break;
  case wTimehhmmss: Text = QStringLiteral("d.getHours()+\":\"+d.getMinutes()+\":\"+d.getSeconds()"); break;
  case wDay: Text = QStringLiteral("daynames[d.getDay()]"); break;
  case wMonth: Text = QStringLiteral("monthnames[d.getMonth()]"); break;
  case wLocale: Text = QStringLiteral("d.toLocaleString()"); break;
  }
  // The two name arrays are shared globals. Several clocks repeat the same declarations with the
  // same values, while the function name carries the control's name and stays separate.
  WebAdd(F.ScriptList(), R"JS(
var daynames=["Sunday","Monday","Tuesday","Wednesday","Thursday","Friday","Saturday"];
var monthnames=["January","February","March","April","May","June","July","August","September","October","November","December"];
function $N$setData(){var d=new Date();setText("$N$",$TEXT$);})JS",
         {{"N", D->Name()}, {"TEXT", Text}});
}

// ---------------------------------------------------------------------------
// Menus and tabs

void WriteMenuScript(TQRGHTMLDocumentFilter& F, TQRWebMenu* M)
{
  const String N = M->Name();
  const bool Sub = M->MenuMode() == subMenu;
  // Option names that also occur in the submenu list are buttons that open a further menu, and
  // need closing code of their own below.
  const QStringList Options = QRWebSplitNames(M->MenuOptions());
  const QStringList Subs = QRWebSplitNames(M->SubMenus());
  const Integer BPW = M->BorderPixelWidth();
  // A submenu first closes the other submenus of its parent, so two of them are not open side by
  // side. The parent is looked up on the first band; if it is not there, no closing lines are
  // written.
  String Siblings;
  if (Sub)
    if (auto* P = dynamic_cast<TQRWebMenu*>(WebOnFirstBand(M->ParentReport(), M->ParentMenu())))
      for (const String& S : QRWebSplitNames(P->SubMenus()))
        if (S != N)
          Siblings += QStringLiteral("  if(typeof %1Close===\"function\")%1Close();\n").arg(S);
  String Place, Close;
  for (const String& O : Options) {
    // Options are stacked: each one found takes the current y, which then grows by its height and
    // the border width. With a menu at top 10 and height 20, y starts at 31; options 20 high with
    // a border of 1 stand at 31, 52 and 73. An option missing from the page takes no space.
    Place += QStringLiteral("  o=document.getElementById(%1);if(o){o.style.top=y+\"px\";o.style.left=x+\"px\";"
                            "o.style.visibility=\"visible\";y+=numericStyleVal(o.style.height)+%2;%3Subs.push(%4);")
                 .arg(ArgText(Js(O)), ArgText(BPW), ArgText(N), ArgText(Sub ? Js(O) : QStringLiteral("o")));
    if (Subs.contains(O))
      Place += QStringLiteral("%1Submnus.push(%2);").arg(N, Js(O));
    Place += QStringLiteral("}\n");
    Close += QStringLiteral("  o=document.getElementById(%1);if(o)o.style.visibility=\"hidden\";\n").arg(Js(O));
    // Hiding an option that is a submenu also closes that submenu, so closing a menu folds the
    // whole branch beneath it.
    if (Subs.contains(O))
      Close += QStringLiteral("  if(typeof %1Close===\"function\")%1Close();\n").arg(O);
  }
  // The last line break goes from each part, as the template has its own after the placeholder.
  Siblings.chop(1);
  Place.chop(1);
  Close.chop(1);
  String Enter, Leave;
  if (!M->WebStatusLabel().isEmpty()) {
    Enter = QStringLiteral("setStatus(%1,%2);").arg(Js(M->WebStatusLabel()), Js(M->WebStatusMessage()));
    Leave = QStringLiteral("setStatus(%1,\" \");").arg(Js(M->WebStatusLabel()));
  }
  if (!M->Hint().trimmed().isEmpty())
    Enter += QStringLiteral("showHint(\"%1\",%2);").arg(N, Js(M->Hint()));
  // A click on an open menu closes it and returns. A main menu opens below itself at its own left
  // edge, a submenu to the right of itself at its own top. CloseParent passes the call upwards
  // through the submenus until it reaches a main menu, whose version calls Close, and that folds
  // the branches downwards again. A submenu without a named parent closes itself.
  WebAdd(F.ScriptList(), R"JS(
var $N$Closed=true;
var $N$Expanded=0;
var $N$Subs=[];
var $N$Submnus=[];
var $N$BC=$BC$;
var $N$FC=$FC$;
function $N$Click(){
  if(!$N$Closed){$N$Close();return;}
  var m=document.getElementById("$N$");
  var t=numericStyleVal(m.style.top),h=numericStyleVal(m.style.height),l=numericStyleVal(m.style.left),w=numericStyleVal(m.style.width);
  var y=$Y$,x=$X$,o;
$SIBLINGS$
  $N$Subs=[];$N$Submnus=[];
$PLACE$
  $N$Closed=false;
}
function $N$MouseEnter(){document.getElementById("$N$").style.backgroundColor=$N$FC;$ENTER$}
function $N$MouseLeave(){document.getElementById("$N$").style.backgroundColor=$N$BC;$LEAVE$hideHint();}
function $N$Close(){
  var o;
$CLOSE$
  $N$Closed=true;
}
function $N$CloseParent(){$PARENT$})JS",
         {{"N", N},
          {"BC", Js(QRColorToHTML(M->Color()))},
          {"FC", Js(QRColorToHTML(M->FlashColor()))},
          {"Y", Sub ? QStringLiteral("t") : QStringLiteral("t+h+1")},
          {"X", Sub ? QStringLiteral("l+w+%1").arg(BPW) : QStringLiteral("l")},
          {"SIBLINGS", Siblings},
          {"PLACE", Place},
          {"ENTER", Enter},
          {"LEAVE", Leave},
          {"CLOSE", Close},
          {"PARENT", Sub && !M->ParentMenu().isEmpty()
                       ? QStringLiteral("if(typeof %1CloseParent===\"function\")%1CloseParent();").arg(M->ParentMenu())
                       : N + QStringLiteral("Close();")}});
}

void WriteTabsScript(TQRGHTMLDocumentFilter& F, TQRWebTabs* T)
{
  const QStringList Buttons = QRWebSplitNames(T->TabButtons());
  if (Buttons.isEmpty())
    return;
  const String N = T->Name();
  // Pictures are used when all tabs can use them: one button that is missing from the first band
  // or lacks either picture turns the whole row to colours. This also guarantees that Btn is not
  // null wherever Images is true below, so the test must not be loosened.
  bool Images = true;
  for (const String& B : Buttons) {
    auto* Btn = dynamic_cast<TQRWebButton*>(WebOnFirstBand(T->ParentReport(), B));
    if (!Btn || Btn->URLUpImage().isEmpty() || Btn->URLOverImage().isEmpty()) {
      Images = false;
      break;
    }
  }
  TStrings* L = F.ScriptList();
  L->Add(QStringLiteral("var tb;"));
  String Reset;
  for (const String& B : Buttons) {
    auto* Btn = dynamic_cast<TQRWebButton*>(WebOnFirstBand(T->ParentReport(), B));
    // The colour variant refers to the variable that the button's own script defines. It is read
    // when the function runs, so the order in which button and tabs are written does not matter.
    const String Look = Images ? QStringLiteral("e.style.background=%1;").arg(WebBgUrl(Btn->URLUpImage()))
                               : QStringLiteral("e.style.backgroundColor=%1BC;").arg(B);
    // Besides the look, a reset puts the hover functions back, because selecting a tab replaces
    // them with DoNil.
    Reset += QStringLiteral("  e=document.getElementById(%1);if(e){e.onmouseenter=%2MouseEnter;e.onmouseleave=%2MouseLeave;"
                            "%3e.style.color=%4;}\n")
               .arg(Js(B), B, Look, Js(QRColorToHTML(T->Font()->Color())));
  }
  Reset.chop(1);
  WebAdd(L, R"JS(
function $N$ResetTabs(){
  var e;
$RESET$
}
function DoNil(){})JS",
         {{"N", N}, {"RESET", Reset}});
  for (int I = 0; I < Buttons.size(); ++I) {
    const String& B = Buttons[I];
    auto* Btn = dynamic_cast<TQRWebButton*>(WebOnFirstBand(T->ParentReport(), B));
    const String Look = Images ? QStringLiteral("e.style.background=%1;").arg(WebBgUrl(Btn->URLOverImage()))
                               : QStringLiteral("e.style.backgroundColor=%1;").arg(Js(T->SelectedColor()));
    // At load the tab's function takes the place of the button's click handler. The button's own
    // click function still runs, called from inside it.
    F.ToLoadList()->Add(QStringLiteral("   document.getElementById(%1).onclick=%2TClick;").arg(Js(B), B));
    // All tabs are reset first, then the button's action runs, and the selected look comes last so
    // that the reset does not wipe it out. The hover handlers are switched off for the selected
    // tab; otherwise moving the mouse away would restore the normal colour.
    WebAdd(L, R"JS(
function $B$TClick(){
  $N$ResetTabs();
  if(typeof $B$Click==="function")$B$Click();
  var e=document.getElementById($JB$);
  $LOOK$e.style.color=$FC$;
  e.onmouseenter=DoNil;e.onmouseleave=DoNil;
})JS",
           {{"B", B}, {"N", N}, {"JB", Js(B)}, {"LOOK", Look}, {"FC", Js(T->SelectedFontColor())}});
  }
  // An index outside the list, such as -1, means that no tab is selected at load. Otherwise the
  // tab's full click runs, including the button's action.
  if (T->InitialTab() >= 0 && T->InitialTab() < Buttons.size())
    F.ToLoadList()->Add(QStringLiteral("   %1TClick();").arg(Buttons[T->InitialTab()]));
}

// ---------------------------------------------------------------------------
// Splitters

namespace {

// Limits are in band coordinates. Min bounds the splitter's leading edge and Max its far edge,
// which is why the drag script compares p with one and p+size with the other.
struct TWebDragLimits {
  Integer Min = 0;
  Integer Max = 0;
  QStringList Before;   // above (left of) the splitter: they grow
  QStringList After;    // below (right of) it: they shrink and move
};

TWebDragLimits WebDragLimits(TQRWebSplitter* S, bool Vertical)
{
  TWebDragLimits R;
  TControl* Band = S->Parent();
  // Starts with the band's far edge, or with no practical bound if the splitter has no parent; the
  // neighbours found below can only make it smaller.
  R.Max = Band ? (Vertical ? Band->Height() : Band->Width()) : std::numeric_limits<Integer>::max();
  const Integer SL = S->Left(), ST = S->Top(), SR = SL + S->Width(), SB = ST + S->Height();
  for (TControl* C : QRWebFirstBandControls(S->ParentReport())) {
    if (C == S)
      continue;
    auto* Fr = dynamic_cast<TQRReportFrame*>(C);
    // Frames and other splitters take part in a drag; further controls of the band are neither
    // moved nor counted in the limits.
    if (!Fr && !dynamic_cast<TQRWebSplitter*>(C))
      continue;
    const Integer CL = C->Left(), CT = C->Top(), CR = CL + C->Width(), CB = CT + C->Height();
    const Integer Minimum = Fr ? (Vertical ? Fr->MinimumHeight() : Fr->MinimumWidth()) : (Vertical ? 20 : 15);
    // Beside the splitter: within its span, at most 14 pixels away.
    const bool Inside = Vertical ? (CL >= SL && CR <= SR) : (CT >= ST && CB <= SB);
    if (!Inside)
      continue;
    // The gap runs from the neighbour's edge to the splitter's. With a splitter at top 300, a
    // frame ending at 295 has a gap of 5 and counts as before it. A gap of 0 or an overlap does
    // not count, so touching controls stay out.
    const Integer GapBefore = Vertical ? ST - CB : SL - CR;
    const Integer GapAfter = Vertical ? CT - SB : CL - SR;
    if (GapBefore >= 1 && GapBefore <= 14) {
      R.Before << C->Name();
      // A frame at top 50 with a minimum height of 80 keeps the splitter from going above 130.
      // With several neighbours the strictest limit wins.
      R.Min = std::max(R.Min, (Vertical ? CT : CL) + Minimum);
    } else if (GapAfter >= 1 && GapAfter <= 14) {
      R.After << C->Name();
      // The mirror case: a frame ending at 600 with a minimum of 80 stops the splitter's far edge
      // at 520.
      R.Max = std::min(R.Max, (Vertical ? CB : CR) - Minimum);
    }
  }
  // The control's own limits can tighten the range found from the neighbours but not widen it. A
  // PositionMax of 0 counts as not set.
  R.Min = std::max(R.Min, S->PositionMin());
  if (S->PositionMax() > 0 && S->PositionMax() < R.Max)
    R.Max = S->PositionMax();
  // Whatever the neighbours allow, the splitter stays at least 100 pixels from the band's edge.
  R.Min = std::max<Integer>(R.Min, 100);
  return R;
}

// Dragging the splitter resizes the frames beside it.
void WebDragScript(TQRGHTMLDocumentFilter& F, TQRWebSplitter* S, Integer L, Integer T, bool Vertical)
{
  TStrings* List = F.ScriptList();
  const String N = S->Name();
  const TWebDragLimits D = WebDragLimits(S, Vertical);
  // The limits are the band's; the page has the band elsewhere.
  const Integer Shift = Vertical ? T - S->Top() : L - S->Left();
  String Move;
  // Neighbours before the splitter grow by d, the distance of this mouse step. Those after it
  // shrink by d and move by d, which keeps their far edge in place. A negative d does the reverse.
  for (const String& B : D.Before)
    Move += QStringLiteral("  e=document.getElementById(%1);if(e)e.style.%2=(numericStyleVal(e.style.%2)+d)+\"px\";\n")
              .arg(Js(B), Vertical ? QStringLiteral("height") : QStringLiteral("width"));
  for (const String& A : D.After)
    Move += QStringLiteral("  e=document.getElementById(%1);if(e){e.style.%2=(numericStyleVal(e.style.%2)-d)+\"px\";"
                           "e.style.%3=(numericStyleVal(e.style.%3)+d)+\"px\";}\n")
              .arg(Js(A), Vertical ? QStringLiteral("height") : QStringLiteral("width"),
                   Vertical ? QStringLiteral("top") : QStringLiteral("left"));
  Move.chop(1);
  // Pressing the button stores the grip's distance from the splitter's edge in moff, so the
  // splitter does not jump to the pointer. Each mouse move applies the difference from the last
  // position and then sets orig to the new one; leaving that out would add the same distance again
  // on the next move. At a limit the splitter is set 2 pixels inside and the drag ends, so the
  // next drag does not begin on the limit.
  WebAdd(List, R"JS(
var $N$selected=null;
var $N$x_pos=0;
var $N$y_pos=0;
var $N$x_elem=0;
var $N$y_elem=0;
var $N$orig=0;
var $N$BC="";
var $N$moff=0;
var $N$mdone=0;
function pauseEvent(e){if(e.stopPropagation)e.stopPropagation();if(e.preventDefault)e.preventDefault();e.cancelBubble=true;e.returnValue=false;return false;}
function $N$Click(){}
function $N$startDrag(elem){$N$selected=elem;$N$x_elem=$N$x_pos-elem.offsetLeft;$N$y_elem=$N$y_pos-elem.offsetTop;$N$orig=numericStyleVal(elem.style.$POS$);}
function $N$mousedown(e){
  e=e||window.event;
  var s=document.getElementById("$N$");
  $N$BC=s.style.borderColor;s.style.borderColor="red";
  $N$x_pos=e.pageX;$N$y_pos=e.pageY;
  $N$moff=$N$$AXIS$_pos-numericStyleVal(s.style.$POS$);
  $N$mdone=0;
  $N$startDrag(s);
  pauseEvent(e);
}
function $N$docmousemove(ev){
  ev=ev||window.event;
  $N$x_pos=ev.pageX;$N$y_pos=ev.pageY;
  if($N$selected==null)return;
  var s=$N$selected,size=numericStyleVal(s.style.$SIZE$),p=$N$$AXIS$_pos-$N$moff,end=false;
  if(p<=$MIN$){p=$MIN$+2;end=true;}
  else if(p+size>=$MAX$){p=$MAX$-size-2;end=true;}
  s.style.$POS$=p+"px";
  var d=p-$N$orig,e;
$MOVE$
  $N$orig=p;
  pauseEvent(ev);
  if(end)$N$mouseup(0);
}
function $N$mouseup(e){
  if($N$selected==null)return;
  $N$selected=null;
  document.getElementById("$N$").style.borderColor=$N$BC;
  if(window.getSelection)window.getSelection().removeAllRanges();
})JS",
         {{"N", N},
          {"POS", Vertical ? QStringLiteral("top") : QStringLiteral("left")},
          {"SIZE", Vertical ? QStringLiteral("height") : QStringLiteral("width")},
          {"AXIS", Vertical ? QStringLiteral("y") : QStringLiteral("x")},
          {"MIN", QString::number(D.Min + Shift)},
          {"MAX", QString::number(D.Max + Shift)},
          {"MOVE", Move}});
  // Movement is listened for on the whole document, since the pointer easily leaves a narrow bar
  // during a drag. While nothing is selected the handler just notes the position and returns.
  F.ToLoadList()->Add(QStringLiteral("   document.addEventListener(\"mousemove\", %1docmousemove);").arg(N));
  // The drag ends wherever the button comes up, on the splitter or not.
  F.ToLoadList()->Add(QStringLiteral("   document.addEventListener(\"mouseup\", %1mouseup);").arg(N));
  // The press is bound to the splitter element itself, so a drag can start there and nowhere else.
  F.ToLoadList()->Add(
    QStringLiteral("   document.getElementById(\"%1\").addEventListener(\"mousedown\", %1mousedown);").arg(N));
}

} // namespace

void WriteVerticalDragScript(TQRGHTMLDocumentFilter& F, TQRWebSplitter* S, Integer L, Integer T)
{
  WebDragScript(F, S, L, T, true);
}

void WriteSplitterScript(TQRGHTMLDocumentFilter& F, TQRWebSplitter* S, Integer L, Integer T)
{
  // Side-to-side splitters have three outcomes: dragging, nothing for a marker, and the folding
  // click function for the remaining modes.
  if (S->ActionMode() == TQRWebSplitterAction::drag) {
    WebDragScript(F, S, L, T, false);
    return;
  }
  if (S->ActionMode() == TQRWebSplitterAction::marker)
    return;
  TStrings* List = F.ScriptList();
  const String N = S->Name();
  // Folding hides the controls left of the splitter within its height and moves those from its
  // left edge on towards the page's edge. With the splitter at 200, a control at 210 and 300 wide
  // goes to 12 and becomes 498 wide, so its right edge stays at 510; Reset applies the inverse and
  // gives 210 and 300. Controls that were hidden before are not recorded, so Reset does not bring
  // them into view. Buttons and the splitter keep their width.
  WebAdd(List, R"JS(
var $N$Closed=0;
var $N$_oleft=0;
var $N$Hidden=[];
var $N$Moved=[];
function $N$Click(){
  if($N$Closed==1){$N$Reset();return;}
  var s=document.getElementById("$N$");
  var SplitLeft=numericStyleVal(s.style.left),SplitTop=numericStyleVal(s.style.top);
  var SplitBottom=SplitTop+numericStyleVal(s.style.height);
  $N$_oleft=SplitLeft;
  var cs=pageControls();
  for(var i=0;i<cs.length;i++){
    var e=cs[i],L=numericStyleVal(e.style.left),T=numericStyleVal(e.style.top),CW=numericStyleVal(e.style.width);
    if(L<SplitLeft&&SplitTop<=T&&T<=SplitBottom){
      if(e.style.visibility!="hidden"){e.style.visibility="hidden";$N$Hidden.push(e);}
    }else if(L>=SplitLeft&&T>=SplitTop&&e.style.visibility!="hidden"){
      e.style.left=(L-SplitLeft+2)+"px";
      if(e!==s&&e.getAttribute("data-cont")!="TQRWebButton"&&CW>0)e.style.width=(CW+SplitLeft-2)+"px";
      $N$Moved.push(e);
    }
  }
  $N$Closed=1;
}
function $N$Reset(){
  $N$Closed=0;
  var s=document.getElementById("$N$");
  for(var i=0;i<$N$Moved.length;i++){
    var e=$N$Moved[i];
    e.style.left=(numericStyleVal(e.style.left)+$N$_oleft-2)+"px";
    if(e!==s&&e.getAttribute("data-cont")!="TQRWebButton"&&numericStyleVal(e.style.width)>0)
      e.style.width=(numericStyleVal(e.style.width)-$N$_oleft+2)+"px";
  }
  for(var k=0;k<$N$Hidden.length;k++)$N$Hidden[k].style.visibility="visible";
  $N$Hidden=[];$N$Moved=[];
})JS",
         {{"N", N}});
}

void WriteSplitterScripts(TQRGHTMLDocumentFilter& F, TQRWebSplitter* S, Integer L, Integer T)
{
  TStrings* List = F.ScriptList();
  const String N = S->Name();
  const String Label = S->WebStatusLabel();
  // Hover functions are written before the mode is looked at, so a marker splitter has them too,
  // though it gets no action code.
  WebAdd(List, R"JS(
function $N$MouseEnter(){$STATUS$document.getElementById("$N$").style.backgroundColor=$FLASH$;}
function $N$MouseLeave(){$CLEAR$document.getElementById("$N$").style.backgroundColor=$BG$;})JS",
         {{"N", N},
          {"STATUS", Label.isEmpty() ? String() : QStringLiteral("setStatus(%1,%2);").arg(Js(Label), Js(S->WebStatusMessage()))},
          {"CLEAR", Label.isEmpty() ? String() : QStringLiteral("setStatus(%1,\" \");").arg(Js(Label))},
          {"FLASH", Js(QRColorToHTML(S->FlashColor()))},
          {"BG", Js(QRColorToHTML(S->Brush()->Color()))}});
  const bool Vertical = S->Direction() == UpDown;
  if (!Vertical) {
    WriteSplitterScript(F, S, L, T);
    return;
  }
  if (S->ActionMode() == TQRWebSplitterAction::drag) {
    WriteVerticalDragScript(F, S, L, T);
    return;
  }
  if (S->ActionMode() == TQRWebSplitterAction::marker)
    return;
  // Without a name for the upper splitter the mode falls back to folding up to the top of the
  // page, as BTop and BHeight then stay 0.
  const bool ToSplitter = S->ActionMode() == TQRWebSplitterAction::toSplitter && !S->TopSplitterName().isEmpty();
  // With an upper splitter at 50 and 10 high and this one at 300, _otop is 240. A control at 320
  // moves to 82, and Reset adds 240 and takes off 2, giving 320 again. Controls between the two
  // splitters are hidden. Report frames grow by the distance they moved, so their lower edge
  // stays; their old heights are kept in Heights, which has to be filled in step with Moved
  // because Reset uses one index for both.
  WebAdd(List, R"JS(
var $N$Up=0;
var $N$_otop=0;
var $N$Hidden=[];
var $N$Moved=[];
var $N$Heights=[];
function $N$Click(){
  if($N$Up==1){$N$Reset();return;}
  var SplitTop=numericStyleVal(document.getElementById("$N$").style.top);
  var BTop=0,BHeight=0;
$BASE$
  $N$_otop=SplitTop-BTop-BHeight;
  var cs=pageControls();
  for(var i=0;i<cs.length;i++){
    var e=cs[i],C=numericStyleVal(e.style.top),CH=numericStyleVal(e.style.height);
    if(BTop+BHeight<C&&C<SplitTop){
      if(e.style.visibility!="hidden"){e.style.visibility="hidden";$N$Hidden.push(e);}
    }else if(C>=SplitTop){
      var NewTop=C-SplitTop+BTop+BHeight+2;
      e.style.top=NewTop+"px";
      $N$Moved.push(e);$N$Heights.push(CH);
      if(e.getAttribute("data-cont")=="TQRReportFrame")e.style.height=(CH+(C-NewTop))+"px";
    }
  }
  $N$Up=1;
  setStatus("$N$",$CLOSED$);
}
function $N$Reset(){
  $N$Up=0;
  setStatus("$N$",$TEXT$);
  for(var i=0;i<$N$Moved.length;i++){
    var e=$N$Moved[i];
    e.style.top=(numericStyleVal(e.style.top)+$N$_otop-2)+"px";
    if(e.getAttribute("data-cont")=="TQRReportFrame")e.style.height=$N$Heights[i]+"px";
  }
  for(var k=0;k<$N$Hidden.length;k++)$N$Hidden[k].style.visibility="visible";
  $N$Hidden=[];$N$Moved=[];$N$Heights=[];
})JS",
         {{"N", N},
          {"BASE", ToSplitter ? QStringLiteral("  var b=document.getElementById(%1);if(b){BTop=numericStyleVal(b.style.top);"
                                               "BHeight=numericStyleVal(b.style.height);}")
                                 .arg(Js(S->TopSplitterName()))
                              : String()},
          {"CLOSED", Js(S->TextClosed())},
          {"TEXT", Js(S->Text())}});
}

// ---------------------------------------------------------------------------
// The cross table

void WriteCrossTabScript(TQRGHTMLDocumentFilter& F, TQRWebCrossTab* X)
{
  const String N = X->Name();
  // The checks run before anything is added, so an incomplete cross table leaves no half-written
  // script or style behind.
  if (X->ContentFrame().trimmed().isEmpty() || X->DisplayFrame().trimmed().isEmpty()) {
    ShowMessage(N + QStringLiteral(" has frames and/or input not specified. No code written."));
    return;
  }
  if (X->RowField().trimmed().isEmpty() || X->ColumnField().trimmed().isEmpty()) {
    ShowMessage(N + QStringLiteral(" has unset row and/or column fields . No code written."));
    return;
  }
  if (X->UseDataVarInput() && X->DataFieldInput().trimmed().isEmpty()) {
    ShowMessage(N + QStringLiteral(" uses data variable input which is not set . No code written."));
    return;
  }
  if (!X->UseDataVarInput() && X->DataVariable().trimmed().isEmpty()) {
    ShowMessage(N + QStringLiteral(" uses data variable which is not set . No code written."));
    return;
  }
  // Picks the first entry of the drop list at load, so the data field has a value before the
  // table's button is clicked. The typeof test covers a list that was not written to the page.
  if (X->UseDataVarInput())
    F.ToLoadList()->Add(QStringLiteral("   if(typeof %1ItemClick===\"function\")%1ItemClick(0);").arg(X->DataFieldInput()));
  const String Border = QString::number(X->BorderWidth()) + QStringLiteral("px solid ") + QRColorToHTML(X->BorderColor());
  // Style rules and function are added once per document. The rules address table cells in
  // general, so the first cross table's border, font size and padding apply to later ones too.
  if (!WebFileHas(F, QStringLiteral("function doXtab(srcId,targId,dataInput,rowTotals,colTotals,tableName,offX,offY){"))) {
    F.Stylesheet()->Add(QStringLiteral(" table { border: %1; border-collapse:collapse; font-size:%2pt;}")
                            .arg(ArgText(Border), ArgText(X->FontSize())));
    F.Stylesheet()->Add(QStringLiteral(" td {text-align:right;  border: %1; padding: %2px; }")
                            .arg(ArgText(Border), ArgText(X->Padding())));
    F.Stylesheet()->Add(QStringLiteral(" th { height: %1px; color:%2; background-color:%3; border: %4; padding: %5px; }")
                            .arg(ArgText(X->RowHeight()),
                                 ArgText(QRColorToHTML(X->HeadingColor())),
                                 ArgText(QRColorToHTML(X->HeadingBackground())),
                                 ArgText(Border),
                                 ArgText(X->Padding())));
    F.Stylesheet()->Add(QStringLiteral(" "));
    // A first pass collects the distinct row and column names, a second adds up the values. A cell
    // is filled whenever row, column and data items have been seen equally often, so they must
    // come in complete sets of three; two sets North, Q1 with 5 and 7 give 12. Total names are
    // pushed last, so the sums leave out the last index. Row totals come before column totals, so
    // the corner cell gets the sum of the row totals. numval reads "1,234.50" as 1234.5 and "12,5"
    // as 12.5.
    WebAdd(F.ScriptList(), R"JS(
var xtabRownames=[];
var xtabColnames=[];
var xtabData=[];
var xtabRowfield="";
var xtabColfield="";
var xtabDatafield="";
var xtabnumrows=0;
var xtabnumcols=0;
var maxcolw=0;
var xtabfontsize=10;
var xtabTitle="(xtabTitle is unset)";
function numval(ns){
  var s=String(ns).replace(/[^0-9.,\-]/g,"");
  if(s.indexOf(".")<0)s=s.replace(",",".");else s=s.replace(/,/g,"");
  var v=parseFloat(s);
  return isNaN(v)?0:v;
}
function xtabShow(v){return (Math.round(v)==v)?String(v):v.toFixed(2);}
function doXtab(srcId,targId,dataInput,rowTotals,colTotals,tableName,offX,offY){
  var Source=document.getElementById(srcId),Target=document.getElementById(targId);
  if(!Source||!Target)return;
  var Items=Source.getElementsByTagName("div");
  if(dataInput){
    xtabDatafield=String(getText(dataInput)).replace(/\u00a0/g," ").trim();
    if(xtabDatafield.indexOf("Select")>=0){Target.innerHTML="Please select a variable to analyse";return;}
  }
  var txt=function(e){return getContText(e).replace(/\u00a0/g," ").trim();};
  xtabRownames=[];xtabColnames=[];
  for(var i=0;i<Items.length;i++){
    var id=Items[i].id,t;
    if(qrIdIs(id,xtabRowfield)){t=txt(Items[i]);if(xtabRownames.indexOf(t)<0)xtabRownames.push(t);}
    else if(qrIdIs(id,xtabColfield)){t=txt(Items[i]);if(xtabColnames.indexOf(t)<0)xtabColnames.push(t);}
  }
  if(rowTotals)xtabColnames.push("Total");
  if(colTotals)xtabRownames.push("Total");
  xtabnumrows=xtabRownames.length;xtabnumcols=xtabColnames.length;
  xtabData=[];
  for(var r=0;r<xtabnumrows;r++){xtabData.push([]);for(var c=0;c<xtabnumcols;c++)xtabData[r].push(0);}
  var rc=0,cc=0,dc=0,rv="",cv="",dv=0;
  for(var i=0;i<Items.length;i++){
    var id=Items[i].id;
    if(qrIdIs(id,xtabRowfield)){rv=txt(Items[i]);rc++;}
    else if(qrIdIs(id,xtabColfield)){cv=txt(Items[i]);cc++;}
    else if(qrIdIs(id,xtabDatafield)){dv=numval(txt(Items[i]));dc++;}
    else continue;
    if(rc==cc&&cc==dc){
      var ri=xtabRownames.indexOf(rv),ci=xtabColnames.indexOf(cv);
      if(ri<0||ci<0){Target.innerHTML="bad index<br>";return;}
      xtabData[ri][ci]+=dv;
    }
  }
  var lastc=xtabnumcols-1,lastr=xtabnumrows-1;
  if(rowTotals)for(var r=0;r<xtabnumrows;r++){var s=0;for(var c=0;c<lastc;c++)s+=xtabData[r][c];xtabData[r][lastc]=s;}
  if(colTotals)for(var c=0;c<xtabnumcols;c++){var s=0;for(var r=0;r<lastr;r++)s+=xtabData[r][c];xtabData[lastr][c]=s;}
  maxcolw=70;
  var h="<table id=\""+qrEsc(tableName)+"\" border=\"1\" style=\"position:absolute;left:"+offX+"px;top:"+offY+"px;\">";
  h+="<tr><th colspan=\""+(xtabnumcols+1)+"\">"+qrEsc(xtabTitle)+"</th></tr><tr><th></th>";
  for(var c=0;c<xtabnumcols;c++)h+="<th>"+qrEsc(xtabColnames[c])+"</th>";
  h+="</tr>";
  for(var r=0;r<xtabnumrows;r++){
    h+="<tr><th>"+qrEsc(xtabRownames[r])+"</th>";
    for(var c=0;c<xtabnumcols;c++)h+="<td width=\""+maxcolw+"px\" style=\"text-align:right;\">"+xtabShow(xtabData[r][c])+"</td>";
    h+="</tr>";
  }
  Target.innerHTML=h+"</table>";
})JS");
  }
  // With no button named, the shared function and styles remain in the page but nothing here calls
  // them.
  if (X->XTabButton().isEmpty())
    return;
  // Field names travel through globals, so they are set right before doXtab reads them. When the
  // data field is fixed, INPUT is an empty string, which a script treats as false, and doXtab
  // keeps the xtabDatafield assigned here; otherwise it reads the name from the input element at
  // each click.
  WebAdd(F.ScriptList(), R"JS(
function $B$Click(){
  xtabRowfield=$RF$;xtabColfield=$CF$;$DV$xtabTitle=$TITLE$;
  doXtab($SRC$,$DST$,$INPUT$,$RT$,$CT$,$TN$,$OX$,$OY$);
})JS",
         {{"B", X->XTabButton()},
          {"RF", Js(X->RowField())},
          {"CF", Js(X->ColumnField())},
          {"DV", X->UseDataVarInput() ? String() : QStringLiteral("xtabDatafield=%1;").arg(Js(X->DataVariable()))},
          {"TITLE", Js(X->XTabTitle())},
          {"SRC", Js(X->ContentFrame())},
          {"DST", Js(X->DisplayFrame())},
          {"INPUT", X->UseDataVarInput() ? Js(X->DataFieldInput()) : QStringLiteral("\"\"")},
          {"RT", X->DoRowTotals() ? QStringLiteral("true") : QStringLiteral("false")},
          {"CT", X->DoColumnTotals() ? QStringLiteral("true") : QStringLiteral("false")},
          {"TN", Js(X->DisplayTablename())},
          {"OX", QString::number(X->TableOffsetX())},
          {"OY", QString::number(X->TableOffsetY())}});
}
