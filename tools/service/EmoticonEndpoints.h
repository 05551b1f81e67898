#pragma once
#include "base/Value.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class StandInService;
struct RecordedRequest;
struct StandInResponse;

// The emoticon service on the stand-in: the pack catalogue
// (GET /get_emotions.php?p=...), pack archives (GET /file/v2/emo/d/z/<pack>),
// single images of a pack (GET /file/v2/emo/d/e/<pack>/<shortcut>/org) or
// without one (GET /file/v2/emo/d/oe/<shortcut>/org), and the pack upload
// (POST /file/v2/emo/u/z: a JSON object {"u", "k", "file"} followed by the
// zip's bytes). Downloads must carry a user ("u") and that user's key ("k")
// set here, else they get 403. Each pack's thumbnail, when it has one, is
// served at the "thumb" address of its catalogue entry to anyone.
class EmoticonEndpoints {
public:
    struct Upload {
        base::Value head;  // the JSON object in front of the archive
        std::string archive;
    };

    explicit EmoticonEndpoints(StandInService& service);

    // Registers the catalogue and the upload; the catalogue lists the packs
    // added so far, and later ones as they are added.
    void install();
    // Adds a user (or replaces its key) that downloads are served to.
    void setCredentials(const std::string& user, const std::string& key);

    // A pack in the catalogue and its archive.
    void addPack(const std::string& pkgid, const std::string& name, const std::string& archive,
                 const std::string& desc = "", const std::string& thumbnail = "");
    // A single image; no pack id for the images of mark-up that names none.
    // `shortcut` is the code without its leading "/".
    void addImage(const std::optional<std::string>& pkgid, const std::string& shortcut, const std::string& bytes);

    base::Value catalogue() const;
    std::vector<Upload> uploads() const;

    static std::string packPath(const std::string& pkgid);
    static std::string imagePath(const std::optional<std::string>& pkgid, const std::string& shortcut);

private:
    // Shared with the handlers, which may outlive this object inside the service.
    struct State {
        std::mutex mutex;
        std::map<std::string, std::string> keys;  // user → key
        base::Value catalogue = base::Value::array();
        std::vector<Upload> uploads;

        bool allowed(const RecordedRequest& request);
        StandInResponse serveBytes(const RecordedRequest& request, const std::string& bytes,
                                   const std::string& contentType);
    };

    StandInService& service_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
