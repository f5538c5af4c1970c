#pragma once
// Objects, persistent objects, components and string lists.
//
// Ownership: a component's Owner frees it. Components without an owner belong to whoever created
// them (hold them in a std::unique_ptr). A component tells the components of its owner, and those
// that asked for it with FreeNotification, that it is going away (Notification with opRemove).
//
// Error policy: misuse that the user can cause (a duplicate name, an impossible assignment, an
// index outside a list) throws a vcl::Exception with the platform's French text.

#include "SysUtils.h"
#include "Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

// The root of the class tree: a virtual destructor and the class's name.
class TObject {
public:
  virtual ~TObject() = default;
  virtual std::wstring ClassName() const { return L"TObject"; }
};

// Declares the class-name override of a class of the layer or of the library.
#define VCL_CLASS_NAME(Name) \
  std::wstring ClassName() const override { return L## #Name; }

// One object could not be assigned to another.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// A component name that is invalid or already taken.
class EComponentError : public Exception {
public:
  using Exception::Exception;
};

// An object whose settings can be copied into another (Assign).
class TPersistent : public TObject {
public:
  VCL_CLASS_NAME(TPersistent)
  // Copies `source`'s settings into this object; throws EConvertError when the kinds do not fit.
  virtual void Assign(const TPersistent& source);

protected:
  // Copies this object's settings into `destination`; the default refuses.
  virtual void AssignTo(TPersistent& destination) const;
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

enum TOperation : std::uint8_t { opInsert, opRemove };

// Component states.
enum TComponentStateFlag : std::uint8_t {
  csLoading = 1,     // being built from its stored settings; Loaded ends it
  csReading = 2,
  csWriting = 4,
  csDestroying = 8,  // its destruction has begun
  csDesigning = 16,  // shown in a form designer
};
using TComponentState = std::uint8_t;

class TComponent : public TPersistent {
public:
  VCL_CLASS_NAME(TComponent)
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  // Destroys a component: first, while it is still whole, it tells the others that it goes away
  // and destroys what it owns; then it is deleted. Every component is destroyed this way (its
  // owner does so, TUniqueComponent does so), so that listeners see it with its real type.
  static void Free(TComponent* component);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::wstring& Name() const { return name_; }
  // Names are unique (ignoring case) among the owner's components; throws EComponentError.
  virtual void SetName(const std::wstring& name);

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  // The owned component of that name (letter case ignored), or none.
  TComponent* FindComponent(const std::wstring& name) const;

  TComponentState ComponentState() const { return state_; }
  bool IsLoading() const { return (state_ & csLoading) != 0; }
  bool IsDesigning() const { return (state_ & csDesigning) != 0; }
  bool IsDestroying() const { return (state_ & csDestroying) != 0; }

  // Marks this component and everything it owns as being loaded, then, at EndLoading, runs
  // Loaded on every owned component in creation order and then on itself.
  void BeginLoading();
  void EndLoading();
  // Marks this component (and what it owns) as shown in a designer.
  void SetDesigning(bool designing);

  // Asks to be told (Notification) when `component` goes away, whatever its owner.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  int Tag = 0;

  // Adds or removes an owned component.
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  // Children written for this component when its form is stored: none for a plain component.
  virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);

protected:
  // Called once, when the component's destruction begins and it is still whole.
  virtual void BeforeDestroy() {}
  // Called after the component's stored settings were all read; clears csLoading.
  virtual void Loaded();
  // `component` is being inserted into or removed from the owner, or is going away.
  virtual void Notification(TComponent* component, TOperation operation);
  void SetState(TComponentState flags, bool on);

private:
  void BeforeDestruction();
  void DestroyComponents();

  TComponent* owner_ = nullptr;
  std::wstring name_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  TComponentState state_ = 0;
};

// Holds a component that has no owner; destroys it with TComponent::Free.
struct TComponentFree {
  void operator()(TComponent* component) const { TComponent::Free(component); }
};
template <class T>
using TUniqueComponent = std::unique_ptr<T, TComponentFree>;

// What a string list does with a string it already holds while sorted.
enum TDuplicates : std::uint8_t { dupIgnore, dupAccept, dupError };

// An ordered list of strings with change notifications, optionally kept sorted (ignoring case).
class TStringList : public TPersistent {
public:
  VCL_CLASS_NAME(TStringList)

  int Count() const { return static_cast<int>(items_.size()); }
  const std::wstring& Strings(int index) const;
  void SetStrings(int index, const std::wstring& text);
  const std::wstring& operator[](int index) const { return Strings(index); }

  // Adds at the end, or at the sorted place when sorted; returns the index.
  int Add(const std::wstring& text);
  void Insert(int index, const std::wstring& text);
  void Delete(int index);
  void Clear();
  int IndexOf(const std::wstring& text) const;
  void Sort();
  // Copies the strings of another string list.
  void Assign(const TPersistent& source) override;
  std::vector<std::wstring> ToVector() const { return items_; }

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates = dupIgnore;

  // Change notifications are held back between BeginUpdate and the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  virtual void Changed();
  virtual void Changing();

private:
  static int CompareStrings(const std::wstring& a, const std::wstring& b);
  int FindSortedIndex(const std::wstring& text, bool& found) const;
  [[noreturn]] void IndexError(int index) const;

  std::vector<std::wstring> items_;
  bool sorted_ = false;
  int updateCount_ = 0;
};

}  // namespace vcl
