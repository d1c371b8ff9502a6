// The window's accessible object: the client area (CHILDID_SELF) and each control as a simple
// child (child id = its index + 1), read from the host at each question, so it is never
// stale. Only the properties a screen reader reads are answered.

#include "platform/backends/win32/accessible.h"

#include <oleacc.h>

#include <optional>
#include <string>

#include "platform/host/win32/wide.h"

namespace orv::backends {

namespace {

// The length is passed explicitly, so a NUL inside the text does not cut it short. The caller owns
// the string.
BSTR Bstr(const std::string& text) {
  const std::wstring wide = host::win32::Wide(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// An empty text becomes a null string with S_FALSE, which is how a property without a value is
// answered.
HRESULT Text(const std::string& text, BSTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = text.empty() ? nullptr : Bstr(text);
  return text.empty() ? S_FALSE : S_OK;
}

// A VT_I4 variant owns no memory, so the receiver has nothing to free.
VARIANT Long(long value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

}  // namespace

// COM objects end by Release, never by a destructor called through the interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class AccessibleClient final : public IAccessible {
 public:
  // Begins with one reference, which the window gives up in ReleaseAccessible. Clients add their
  // own and may keep the object longer than the window lives.
  AccessibleClient(host::AccessibleHost& host, host::WindowId window, HWND hwnd)
      : host_(&host), window_(window), hwnd_(hwnd) {}
  // Clients may still hold the object when its window goes. With the host cleared, Window() finds
  // nothing and questions that need it answer CO_E_OBJNOTCONNECTED.
  void Disconnect() { host_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // One pointer serves all three, as IAccessible derives from IDispatch and that from IUnknown.
    // The result is already null when another interface is refused.
    if (iid != __uuidof(IUnknown) && iid != __uuidof(IDispatch) && iid != __uuidof(IAccessible)) return E_NOINTERFACE;
    *out = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  // The count is a plain integer, so AddRef and Release have to come on one thread.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Copied to a local because references_ no longer exists after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: no type library; clients call the vtable.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (parent == nullptr) return E_POINTER;
    if (host_ == nullptr) return CO_E_OBJNOTCONNECTED;
    // This object stands for the client area, so its parent is the system's own object for the
    // whole window. The caller receives a reference to release.
    return CreateStdAccessibleObject(hwnd_, OBJID_WINDOW, __uuidof(IDispatch),
                                     reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    const auto w = Window();
    if (count == nullptr) return E_POINTER;
    if (!w) return CO_E_OBJNOTCONNECTED;
    *count = static_cast<long>(w->controls.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    const auto w = Window();
    if (!w) return CO_E_OBJNOTCONNECTED;
    // S_FALSE with a null object tells the client to go on asking this object, with the child id.
    // CHILDID_SELF is not a child and gives E_INVALIDARG.
    return Control(*w, child) != nullptr ? S_FALSE : E_INVALIDARG;  // simple elements
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return Ask(child, [&](const host::AccessibleWindow& w, const host::AccessibleControl* c) {
      if (c == nullptr) return Text(w.caption, name);
      // A control with text "5" and accessible name "Total" has the name "Total" and the value
      // "5"; without an accessible name both are "5". The bridge picks its change event by the
      // same test, so the two must agree.
      return Text(c->accessible_name.empty() ? c->text : c->accessible_name, name);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return Ask(child, [&](const host::AccessibleWindow&, const host::AccessibleControl* c) {
      return c != nullptr ? Text(c->text, value) : Text({}, value);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return Ask(child, [&](const host::AccessibleWindow&, const host::AccessibleControl* c) {
      return Text(c != nullptr ? c->description : std::string(), description);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return Ask(child, [&](const host::AccessibleWindow&, const host::AccessibleControl* c) {
      // The out pointer is checked inside the answer, so a window gone or an unknown child id is
      // reported before a null pointer.
      if (role == nullptr) return E_POINTER;
      *role = Long(c != nullptr ? ROLE_SYSTEM_STATICTEXT : ROLE_SYSTEM_CLIENT);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return Ask(child, [&](const host::AccessibleWindow&, const host::AccessibleControl* c) {
      if (state == nullptr) return E_POINTER;
      // A hidden window makes its controls invisible too. A disabled control in it carries all
      // three flags: invisible, read-only and unavailable.
      long s = IsWindowVisible(hwnd_) ? 0 : STATE_SYSTEM_INVISIBLE;
      if (c != nullptr) s |= STATE_SYSTEM_READONLY | (c->enabled ? 0 : STATE_SYSTEM_UNAVAILABLE);
      *state = Long(s);
      return S_OK;
    });
  }
  // Neither the child id nor the host is looked at, so this answers the same after Disconnect.
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return Text({}, help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long*) override {
    return Text({}, file);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* keys) override {
    return Text({}, keys);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (focus != nullptr) VariantInit(focus);  // VT_EMPTY: no control takes the focus
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection != nullptr) VariantInit(selection);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return Ask(child, [&](const host::AccessibleWindow&, const host::AccessibleControl* c) {
      // Offered for exactly the controls accDoDefaultAction accepts; change the two conditions
      // together.
      return Text(c != nullptr && c->enabled ? "Click" : "", action);
    });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return Ask(child, [&](const host::AccessibleWindow& w, const host::AccessibleControl* c) {
      if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
      POINT origin{0, 0};
      ClientToScreen(hwnd_, &origin);
      // Rectangles are in client pixels and the answer is in screen pixels, as a corner and a
      // size. With the client's origin at (100, 200), a control at (10, 20) is at (110, 220).
      const host::PixelRect r = c != nullptr ? c->rect
                                             : host::PixelRect{0, 0, w.client_width, w.client_height};
      *left = origin.x + r.x;
      *top = origin.y + r.y;
      *width = r.width;
      *height = r.height;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
    if (end != nullptr) VariantInit(end);
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
    if (out == nullptr) return E_POINTER;
    VariantInit(out);
    const auto w = Window();
    if (!w) return CO_E_OBJNOTCONNECTED;
    POINT p{x, y};
    ScreenToClient(hwnd_, &p);
    // The right and bottom edges are outside: in a client 200 wide, x = 199 hits and x = 200 does
    // not. A miss leaves the result VT_EMPTY.
    if (p.x < 0 || p.y < 0 || p.x >= w->client_width || p.y >= w->client_height) return S_FALSE;
    *out = Long(CHILDID_SELF);
    // There is no early exit, so where controls overlap the last one wins: a point in the first
    // and the third gives child id 3. A point in none stays CHILDID_SELF.
    for (std::size_t i = 0; i < w->controls.size(); ++i) {
      const host::PixelRect& r = w->controls[i].rect;
      if (p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height) {
        *out = Long(static_cast<long>(i + 1));
      }
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return Ask(child, [&](const host::AccessibleWindow&, const host::AccessibleControl* c) {
      if (c == nullptr || !c->enabled) return DISP_E_MEMBERNOTFOUND;
      // Ask has already matched the child id to a control, so it is at least 1 and the subtraction
      // gives a valid index: child id 3 clicks control 2.
      host_->ClickControl(window_, static_cast<std::size_t>(child.lVal - 1));
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~AccessibleClient() = default;

  // Empty both when the object is disconnected and when the host no longer lists the window;
  // callers treat the two alike.
  std::optional<host::AccessibleWindow> Window() const {
    if (host_ == nullptr) return std::nullopt;
    for (auto& w : host_->AccessibleWindows()) {
      if (w.id == window_) return std::move(w);
    }
    return std::nullopt;
  }
  // With three controls, ids 1 to 3 map to indexes 0 to 2; 0, 4 or a variant that is not VT_I4
  // gives null. The pointer is into w, so w must outlive it.
  static const host::AccessibleControl* Control(const host::AccessibleWindow& w, VARIANT child) {
    if (child.vt != VT_I4 || child.lVal < 1 || static_cast<std::size_t>(child.lVal) > w.controls.size()) {
      return nullptr;
    }
    return &w.controls[static_cast<std::size_t>(child.lVal - 1)];
  }
  // The answer for the client (CHILDID_SELF) or one control; a child id we do not have is
  // an error, a window gone a disconnected object.
  template <typename Answer>
  HRESULT Ask(VARIANT child, Answer answer) {
    // This local copy keeps the control pointer valid until the answer returns.
    const auto w = Window();
    if (!w) return CO_E_OBJNOTCONNECTED;
    // Tested before Control, which refuses CHILDID_SELF because it is 0. The null control tells
    // the answer that the client area is meant.
    if (child.vt == VT_I4 && child.lVal == CHILDID_SELF) return answer(*w, nullptr);
    const host::AccessibleControl* c = Control(*w, child);
    return c != nullptr ? answer(*w, c) : E_INVALIDARG;
  }

  // Null once disconnected.
  host::AccessibleHost* host_;
  host::WindowId window_;
  HWND hwnd_;
  ULONG references_ = 1;  // the window's
};
#pragma GCC diagnostic pop

LRESULT AnswerAccessible(AccessibleClient*& object, host::AccessibleHost& host,
                         host::WindowId window, HWND hwnd, WPARAM flags) {
  // Made at the first request and reused for later ones. A non-null object is also what AskedFor
  // tests, so change events for this window start here.
  if (object == nullptr) object = new AccessibleClient(host, window, hwnd);
  // The marshalling takes references of its own; the window's stays in object until
  // ReleaseAccessible.
  return LresultFromObject(__uuidof(IAccessible), flags, object);
}

void ReleaseAccessible(AccessibleClient*& object) {
  if (object == nullptr) return;
  // Disconnect comes first, since Release may delete the object, and if a client still holds it,
  // it must no longer reach the host. Clearing the pointer makes a second call do nothing.
  object->Disconnect();
  object->Release();
  object = nullptr;
}

}  // namespace orv::backends
