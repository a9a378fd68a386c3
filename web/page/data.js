// The game's data/ in the page: the bundle the loader fetched (parvona-data.gz, made by
// web/pack-site.js, already gunzipped) written into the module's file system before main()
// runs, at the paths the game reads on the desktop. Linked with --pre-js: FS and the run
// dependencies are the module's own.
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function() {
  if (!Module['parvonaData']) throw new Error('the game\'s data was not fetched: start the module with its loader');
  addRunDependency('parvona-data');
  Module['parvonaData'].then(function(buffer) {
    parvonaUnpackData(new Uint8Array(buffer));
    removeRunDependency('parvona-data');
  }).catch(function(error) { abort('the game\'s data: ' + error.message); });
});

function parvonaUnpackData(bytes) {
  var magic = 'PVDATA1\n';
  for (var i = 0; i < magic.length; i++) {
    if (bytes[i] !== magic.charCodeAt(i)) throw new Error('parvona-data.gz is not the game\'s data');
  }
  var listLength = new DataView(bytes.buffer, bytes.byteOffset + 8, 4).getUint32(0, true);
  var list = JSON.parse(new TextDecoder().decode(bytes.subarray(12, 12 + listLength)));
  var at = 12 + listLength;
  list.forEach(function(entry) {
    var file = bytes.slice(at, at + entry.size);
    at += entry.size;
    if (entry.delta16) parvonaUndoDelta16(file, entry.delta16);
    FS.mkdirTree(entry.path.slice(0, entry.path.lastIndexOf('/')));
    FS.writeFile(entry.path, file, {canOwn: true});
  });
  if (at !== bytes.length) throw new Error('parvona-data.gz is damaged');
}

// Back from differences in two byte planes to the samples (web/pack-site.js's delta16).
function parvonaUndoDelta16(file, delta) {
  var from = delta.from, count = delta.count, step = delta.step;
  var planes = file.slice(from, from + 2 * count);
  for (var i = 0; i < count; i++) {
    var at = from + 2 * i, back = at - 2 * step;
    var before = i >= step ? file[back] | (file[back + 1] << 8) : 0;
    var sample = (before + (planes[i] | (planes[count + i] << 8))) & 0xffff;
    file[at] = sample & 0xff;
    file[at + 1] = sample >> 8;
  }
}
