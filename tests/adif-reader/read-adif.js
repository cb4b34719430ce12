'use strict';

// Reads an ADI file with tcadif, a strict ADIF reader (it checks every field's
// type and enumeration), one record at a time so that every fault is named,
// and prints what it read as JSON: { header, records, applications, errors }.
// A record that fails is null in records and has its entry in errors. Besides
// tcadif's own checks: every byte is ASCII, every field is one tcadif knows (it
// ignores others silently) or an application's (APP_PROGRAM_NAME), and nothing
// but white space stands between fields. tcadif passes application fields by,
// so they are checked here against their type indicator and returned in
// applications, one object per record (failed ones too): { NAME: { type, value } }.
//
//   node read-adif.js FILE.adi

const fs = require('fs');
const { Field, Header, QSO, defs } = require('tcadif');

const known = new Set([...Object.keys(defs.header), ...Object.keys(defs.qso)]);
const bytes = fs.readFileSync(process.argv[2]);
const result = { header: null, records: [], applications: [], errors: [] };

// The data types an application field may declare in an ADI file, and the
// values each takes (ADIF's international types belong to ADX files only).
const applicationValue = {
    B: /^[YN]$/i,
    N: /^-?([0-9]+(\.[0-9]*)?|\.[0-9]+)$/,
    S: /^[\x20-\x7e]*$/,
    E: /^[\x20-\x7e]*$/,
    M: /^[\x20-\x7e\r\n]*$/,
    D: /^[0-9]{8}$/,
    T: /^[0-9]{4}([0-9]{2})?$/,
    L: /^[NSEW][0-9]{3} [0-9]{2}\.[0-9]{3}$/,
};
const isApplicationField = (name) => /^APP_[^_]+_.+/.test(name);

bytes.forEach((b, i) => {
    if (b > 126 && !(i < 3 && bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf)) {
        if (result.errors.length < 20) {
            result.errors.push({ record: null, error: `byte ${b} at offset ${i} is not ASCII` });
        }
    }
});

let text = bytes.toString('latin1');
let fields = [];
let applications = {};
let inHeader = !text.replace(/^\xef\xbb\xbf/, '').startsWith('<');
const fail = (error, extra = {}) => result.errors.push({ record: result.records.length, error, ...extra });

for (;;) {
    const field = Field.parse(text);
    if (field === null) {
        break;
    }
    const skipped = text.slice(0, field.bytesConsumed).replace(/<[^>]*>[\s\S]*$/, '');
    if (!inHeader && skipped.trim() !== '') {
        fail('text outside a field', { text: skipped.trim() });
    }
    text = text.slice(field.bytesConsumed);
    if (field.fieldName === 'EOH' || field.fieldName === 'EOR') {
        const block = Object.fromEntries(fields);
        fields = [];
        if (field.fieldName === 'EOR') {
            result.applications.push(applications);
        }
        applications = {};
        try {
            if (field.fieldName === 'EOH') {
                result.header = new Header(block).toObject();
                inHeader = false;
            } else {
                result.records.push(new QSO(block).toObject());
            }
        } catch (e) {
            if (field.fieldName === 'EOR') {
                fail(e.message, { field: e.field, value: e.value });
                result.records.push(null);
            } else {
                result.errors.push({ record: null, error: `header: ${e.message}`, field: e.field, value: e.value });
            }
        }
        continue;
    }
    if (isApplicationField(field.fieldName)) {
        const type = field.dataTypeIndicator;
        if (type !== null && !(type in applicationValue && applicationValue[type].test(field.data ?? ''))) {
            fail('application field with a value its type does not take', { field: field.fieldName, type, value: field.data });
        }
        applications[field.fieldName] = { type, value: field.data };
        continue;
    }
    if (!known.has(field.fieldName)) {
        fail('unknown field', { field: field.fieldName });
    }
    fields.push(field.toEntry());
}
if (fields.length > 0 || text.trim() !== '') {
    fail('fields after the last record');
}
process.stdout.write(JSON.stringify(result));
