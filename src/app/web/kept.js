// The kept games' list in the page's panel, newest first, each with its
// download and its replay link: fetched by page.js when there is a game to
// list. link(text) is a session's replay link, '' while none can be made.
import { downloadName, downloadText, downloadedWords, keptText } from './storage.js';

export function listGames(list, ids, setStatus, link) {
  list.textContent = '';
  for (const id of ids) {
    const item = document.createElement('li');
    const when = new Date(id);
    item.append(when.toLocaleString() + ' ');
    const download = document.createElement('button');
    download.type = 'button';
    download.tabIndex = -1;
    download.textContent = 'Download';
    download.addEventListener('click', (event) => {
      event.currentTarget.blur();
      setStatus(downloadedWords(downloadText(keptText(id), when)));
    });
    item.append(download);
    const href = link(keptText(id));
    if (href) {
      const anchor = document.createElement('a');
      anchor.href = href;
      anchor.textContent = 'Replay';
      anchor.title = 'Replays ' + downloadName(when);
      item.append(anchor);
    }
    list.append(item);
  }
}
