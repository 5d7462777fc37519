/*
 * Routes a page's download through a save dialog and reports how it ended. on_download_starting()
 * settles inside the engine's event what cannot wait (the name, the engine's own UI, a deferral)
 * and queues the rest through `later`. choose_and_watch() then asks for the place, and either
 * cancels the download or sets its path and subscribes to its state until it ends.
 */
#include "shell/win/win_downloads.hpp"

#include <cwctype>

#include "platform/files.hpp"
#include "shell/safe_file_name.hpp"
#include "shell/win/com.hpp"

namespace lumifa::shell::win {
namespace {

// PNG images get the export's filter, other files none.
SaveDialogRequest request_for(const std::string& name) {
  std::wstring extension = platform::utf8_path(name).extension().wstring();
  // Lowercased for the comparison only: "PHOTO.PNG" gets the PNG filter too, and the suggested
  // name keeps its spelling.
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  SaveDialogRequest request;
  if (extension == L".png") request = {"PNG 图片", {"png"}, name};
  else request.suggested_name = name;
  return request;
}

}  // namespace

namespace {

// Decides the download's place and watches it; the event's arguments stay valid until the
// deferral is completed.
void choose_and_watch(ICoreWebView2DownloadStartingEventArgs* args, const std::string& name, const ChooseFile& choose,
                      ReportDownload report) {
  const std::optional<std::filesystem::path> chosen = choose(request_for(name));
  if (!chosen) {
    report(ipc::Json{{"name", name}, {"status", "cancelled"}});
    args->put_Cancel(TRUE);
    return;
  }
  if (FAILED(args->put_ResultFilePath(chosen->wstring().c_str()))) {
    report(ipc::Json{{"name", name}, {"status", "failed"}, {"error", "无法保存到所选位置"}});
    args->put_Cancel(TRUE);
    return;
  }
  ComPtr<ICoreWebView2DownloadOperation> operation;
  if (FAILED(args->get_DownloadOperation(operation.put())) || !operation) return;
  // The handler has to remove itself but is built before add_StateChanged() hands out the token.
  // Sharing the token's storage lets the handler read the value filled in afterwards.
  auto token = std::make_shared<EventRegistrationToken>();
  const std::string path = chosen->string();
  operation->add_StateChanged(
      handler<ICoreWebView2StateChangedEventHandler, ICoreWebView2DownloadOperation*, IUnknown*>(
          IID_ICoreWebView2StateChangedEventHandler,
          [name, path, report = std::move(report), token](ICoreWebView2DownloadOperation* op, IUnknown*) -> HRESULT {
            COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
            op->get_State(&state);
            // Only an end state is reported; a change that leaves the download in progress keeps
            // the handler subscribed.
            if (state == COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS) return S_OK;
            if (state == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED) {
              report(ipc::Json{{"name", name}, {"status", "saved"}, {"path", path}});
            } else {
              // A download the user stops after it began is reported as "cancelled", just like a
              // cancelled dialog; other interruptions count as "failed".
              COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
              op->get_InterruptReason(&reason);
              if (reason == COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED)
                report(ipc::Json{{"name", name}, {"status", "cancelled"}});
              else report(ipc::Json{{"name", name}, {"status", "failed"}, {"error", "文件没有完整写入磁盘"}});
            }
            // The download has ended, so unsubscribing here keeps the outcome to a single report.
            op->remove_StateChanged(*token);
            return S_OK;
          })
          .get(),
      token.get());
}

}  // namespace

HRESULT on_download_starting(ICoreWebView2DownloadStartingEventArgs* args, const Later& later, ChooseFile choose,
                             ReportDownload report) {
  LPWSTR suggested = nullptr;
  // The engine proposes a full path in its downloads folder; only its file name is the page's.
  const std::string proposed =
      SUCCEEDED(args->get_ResultFilePath(&suggested)) ? take_co_string(suggested) : std::string();
  // A proposal of C:\Users\me\Downloads\a.png is cut to a.png before it is made a safe name. A
  // failed query gives an empty string, which ends up as "download" below.
  std::string name = safe_file_name(platform::utf8_path(proposed).filename().string());
  if (name.empty()) name = "download";
  args->put_Handled(TRUE);  // no download bar of the engine's own

  // Without a deferral the engine would go on as soon as this handler returns, before the user has
  // chosen. If none can be had, the download is cancelled.
  ComPtr<ICoreWebView2Deferral> deferral;
  if (HRESULT result = args->GetDeferral(deferral.put()); FAILED(result)) {
    args->put_Cancel(TRUE);
    return result;
  }
  // The event's arguments are borrowed from the engine; this reference keeps them alive until the
  // queued function has run.
  const ComPtr<ICoreWebView2DownloadStartingEventArgs> keep(args);
  // The function moves `report` out of itself, so it is good for one run.
  later([keep, deferral, name, choose = std::move(choose), report = std::move(report)]() mutable {
    choose_and_watch(keep.get(), name, choose, std::move(report));
    // The engine holds the download back until this call, so it must follow the setting of the
    // path or the cancellation.
    deferral->Complete();
  });
  return S_OK;
}

}  // namespace lumifa::shell::win
