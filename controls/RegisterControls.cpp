#include "controls/RegisterControls.h"

#include "controls/CAudioRecordUI.h"
#include "controls/CChartViewUI.h"
#include "controls/CCircleProgressUI.h"
#include "controls/CDeviceKeyButtonUI.h"
#include "controls/CDeviceOptionUI.h"
#include "controls/CHandImgButtonUI.h"
#include "controls/CHandImgSelectButtonUI.h"
#include "controls/CMpDevicePowerUI.h"
#include "controls/CRedioMacroButtonUI.h"
#include "controls/CSelectPanelUI.h"
#include "controls/CWndUI.h"
#include "toolkit/markup/CControlFactory.h"

namespace {

template <class T>
CControlUI* CreateWithContent() {
  auto* control = new T;
  // A tag without its markup would be an empty item: the caller gets none then.
  if (!control->BuildContent()) {
    delete control;
    return nullptr;
  }
  return control;
}

// Registered by tag and by full class name ("CircleProgress" and
// "CCircleProgressUI"), so markup may use either.
template <class T>
void RegisterBothNames(CControlFactory& factory, std::string_view tag) {
  CreateClass create = [] { return new T; };
  factory.RegistControl(tag, create);
  // Appended, not "C" + …: GCC's -O3 reads that as an overlapping copy (-Werror=restrict).
  std::string className = "C";
  className.append(tag).append("UI");
  factory.RegistControl(className, create);
}

}  // namespace

void RegisterDeviceControls() {
  CControlFactory* factory = CControlFactory::GetInstance();
  DUI_REGISTER_CONTROL(kDeviceKeyButtonClass, CDeviceKeyButtonUI);
  DUI_REGISTER_CONTROL(kSelectPanelClass, CSelectPanelUI);
  DUI_REGISTER_CONTROL(kHandImgButtonClass, CHandImgButtonUI);
  DUI_REGISTER_CONTROL(kHandImgSelectButtonClass, CHandImgSelectButtonUI);
  DUI_REGISTER_CONTROL(kRedioMacroButtonClass, CRedioMacroButtonUI);
  factory->RegistControl(kDeviceOptionClass, &CreateWithContent<CDeviceOptionUI>);
  factory->RegistControl(kMpDevicePowerClass, &CreateWithContent<CMpDevicePowerUI>);
  RegisterBothNames<CCircleProgressUI>(*factory, kCircleProgressClass);
  RegisterBothNames<CAudioRecordUI>(*factory, kAudioRecordClass);
  RegisterBothNames<CChartViewUI>(*factory, kChartViewTag);
  RegisterBothNames<CWndUI>(*factory, kWndClass);
}
